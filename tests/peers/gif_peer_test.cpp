// GIF against programs nobody here wrote: GIF87a and GIF89a files of 2 and 16 colours, plain
// and interlaced, as ImageMagick and netpbm write them, read into page planes whose colour
// indices give, through the file's own colour table, exactly the colours those programs' own
// readers decode.

#include <gtest/gtest.h>

#include <string>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/gif.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::quoted;

using Colour = std::array<std::uint8_t, 3>;

// 157 pels are 19 bytes and 5 pels, so a packed row takes 20 bytes.
constexpr int kWidth = 157;
constexpr int kHeight = 43;  // not a multiple of 8: the interlace passes end unevenly

// Sixteen colours no quantiser would merge.
Colour paletteColour(unsigned i) {
    // For i up to 15 each value fits a byte: 15 gives 248, 15 and 176. Since 5 and 16 share no
    // factor, the third component also takes a different value for each i.
    return {static_cast<std::uint8_t>(i * 16 + 8), static_cast<std::uint8_t>(255 - i * 16),
            static_cast<std::uint8_t>((i * 5 % 16) * 16)};
}

// As 2 divides 16, the two-colour picture is the low bit of the sixteen-colour one: (10, 3) gives
// 3 + 21 + 2 = 26, so index 10 of 16 and 0 of 2.
unsigned pictureIndex(int x, int y, unsigned colours) {
    return static_cast<unsigned>(x / 3 + y * 7 + (x * y) / 11) % colours;
}

// The colour table the image is decoded through: the local one when it has one, else the
// global one (read here from the file, independently of the reader).
std::vector<Colour> imageColourTable(const Bytes& gif) {
    std::vector<Colour> table;
    auto readTable = [&](std::size_t at, unsigned bits) {
        table.clear();
        // A file that ends inside the table gives fewer entries, and the caller counts an index
        // past them as a wrong pel. The offset returned still covers the full table, 48 bytes for
        // 4 bits.
        for (std::size_t i = 0; i < (std::size_t{1} << bits) && at + 3 * i + 2 < gif.size(); ++i) {
            table.push_back({gif[at + 3 * i], gif[at + 3 * i + 1], gif[at + 3 * i + 2]});
        }
        return at + 3 * (std::size_t{1} << bits);
    };
    // The 6-byte signature and 7-byte screen descriptor come first. The flags at offset 10 hold
    // the table's presence in the top bit and its bits less one in the low three. The caller has
    // checked that the file is longer than 13 bytes.
    std::size_t pos = 13;
    if ((gif[10] & 0x80) != 0) pos = readTable(13, (gif[10] & 7) + 1u);
    while (pos < gif.size() && gif[pos] == 0x21) {
        // Past the introducer and label come sub-blocks, each led by its length, up to a zero
        // length. A block 21 F9 04 with four data bytes and 00 advances by 2, 5 and 1.
        pos += 2;
        while (pos < gif.size() && gif[pos] != 0) pos += gif[pos] + 1u;
        ++pos;
    }
    // The image descriptor is the comma and nine bytes, the last being its flags, so a local table
    // starts at offset 10 and replaces the global one.
    if (pos + 9 < gif.size() && gif[pos] == ',' && (gif[pos + 9] & 0x80) != 0) {
        readTable(pos + 10, (gif[pos + 9] & 7) + 1u);
    }
    return table;
}

const FormatEntry& gifReader() {
    // A static entry is built on the first call and lives on, so the reference returned stays
    // valid.
    static const FormatEntry entry =
        test::entryWith(FormatId::Gif, gifReadHeader, nullptr, gifReadBody, nullptr);
    return entry;
}

class GifPeer : public ::testing::Test {
protected:
    GifPeer() {
        Bytes ppm;
        // The bitmap starts as zeros because the loop only sets bits, one for each pel of index 1.
        Bytes pbm((kWidth + 7) / 8 * kHeight, 0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Colour c = paletteColour(pictureIndex(x, y, 16));
                ppm.insert(ppm.end(), c.begin(), c.end());
                if (pictureIndex(x, y, 2) != 0) {
                    pbm[static_cast<std::size_t>(y * ((kWidth + 7) / 8) + x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> x % 8);
                }
            }
        }
        // Both headers share the size line; only the PPM has a maximum value after it.
        const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
        test::writeBytes(path("SRC16.PPM"), "P6\n" + size + "255\n", ppm);
        test::writeBytes(path("SRC2.PBM"), "P4\n" + size, pbm);
    }

    std::filesystem::path path(const std::string& name) const { return bench.hostPath(name); }

    // Makes the GIF with `make`, decodes it with `decode` ({file} and {ref} as in the TIFF
    // checks), reads it with the program and compares colour by colour.
    void expectReadAsPeerShows(const std::string& make, const std::string& decode,
                               const std::string& version) {
        // The cases of one test share these names, so an earlier case's files must go, or a tool
        // that wrote nothing would be judged by them.
        std::filesystem::remove(path("PEER.GIF"));
        std::filesystem::remove(path("REF.PNM"));
        const std::string makeCommand = test::substitute(make, path("PEER.GIF"), {});
        ASSERT_TRUE(test::runTool(makeCommand)) << makeCommand;
        const Bytes gif = bench.readFile("PEER.GIF");
        ASSERT_GT(gif.size(), 13u);
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), version);
        const std::string decodeCommand =
            test::substitute(decode, path("PEER.GIF"), path("REF.PNM"));
        ASSERT_TRUE(test::runTool(decodeCommand)) << decodeCommand;
        const std::optional<test::Pnm> peer = test::readPnm(path("REF.PNM"));
        ASSERT_TRUE(peer.has_value());

        // A known fill keeps rows the reader fails to write from matching by way of earlier
        // contents.
        bench.fillPage(0xA5);
        ASSERT_TRUE(test::readWhole(bench, gifReader(), "PEER.GIF"));
        const System& s = bench.system();
        ASSERT_EQ(s.codec.fileWidth, peer->width);
        const std::vector<Colour> table = imageColourTable(gif);
        // The planes of a picture row are separate file rows, so their ratio is the plane count:
        // 172 rows for a height of 43 means 4 planes. The assertion after it rejects a ratio that
        // is not whole.
        const auto bits = static_cast<unsigned>(s.codec.fileRows / peer->height);
        ASSERT_EQ(s.codec.fileRows, bits * static_cast<unsigned>(peer->height));
        int wrong = 0;
        std::string first;
        for (int y = 0; y < peer->height; ++y) {
            std::vector<Bytes> planes;
            // Plane k of picture row y is page row y * bits + k: with 4 planes, picture row 2 is
            // page rows 8 to 11.
            for (unsigned k = 0; k < bits; ++k)
                planes.push_back(bench.pageRow(y * static_cast<int>(bits) + static_cast<int>(k)));
            for (int x = 0; x < peer->width; ++x) {
                unsigned index = 0;
                for (unsigned k = 0; k < bits; ++k) {
                    // Plane 0 gives the lowest bit of the index; a pel set in planes 1 and 3 only
                    // has index 10.
                    index |= (planes[k][static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1u) << k;
                }
                // Colours are compared, not indices, because a writer may order its table as it
                // likes. The size test must come first to keep the lookup in range.
                const bool same = index < table.size() && table[index] == peer->at(x, y);
                if (!same && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(wrong, 0) << "pels differ, the first at " << first;
    }

    // Each test gets a fresh fixture, so the bench and the source files the constructor writes are
    // not shared between tests.
    CodecBench bench;
};

TEST_F(GifPeer, ImageMagickFilesReadAsImageMagickShowsThem) {
    const auto convert = test::findTool("convert");
    if (!convert) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    struct Case {
        const char* source;
        const char* options;
        const char* format;
        const char* version;
    };
    const Case cases[] = {
        {"SRC16.PPM", "", "gif", "GIF89a"},   {"SRC16.PPM", "-interlace GIF", "gif", "GIF89a"},
        {"SRC16.PPM", "", "gif87", "GIF87a"}, {"SRC16.PPM", "-interlace GIF", "gif87", "GIF87a"},
        {"SRC2.PBM", "", "gif", "GIF89a"},    {"SRC2.PBM", "-interlace GIF", "gif87", "GIF87a"},
    };
    // A failed assertion in the helper returns from the helper only, so the remaining cases still
    // run, and the trace names the one that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.options + " " + c.format);
        // The format prefix before the file name picks the GIF version ImageMagick writes,
        // whatever the extension; {file} and {ref} are filled in by the helper.
        expectReadAsPeerShows(
            *convert + " " + quoted(path(c.source)) + " " + c.options + " " + c.format + ":{file}",
            *convert + " {file} ppm:{ref}", c.version);
    }
}

TEST_F(GifPeer, NetpbmFilesReadAsNetpbmShowsThem) {
    const auto pamtogif = test::findTool("pamtogif");
    const auto giftopnm = test::findTool("giftopnm");
    if (!pamtogif || !giftopnm) GTEST_SKIP() << "pamtogif or giftopnm (netpbm) is not installed";
    struct Case {
        const char* source;
        const char* options;
        const char* version;
    };
    // Comment extensions belong to GIF89a, so those cases expect that version and also put an
    // extension block ahead of the image for the table search to skip.
    const Case cases[] = {
        {"SRC16.PPM", "", "GIF87a"},
        {"SRC16.PPM", "-interlace", "GIF87a"},
        {"SRC16.PPM", "-comment 'made by a peer'", "GIF89a"},
        {"SRC2.PBM", "-interlace -comment 'two colours'", "GIF89a"},
        {"SRC2.PBM", "", "GIF87a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.options);
        expectReadAsPeerShows(
            *pamtogif + " " + c.options + " " + quoted(path(c.source)) + " > {file}",
            *giftopnm + " {file} > {ref}", c.version);
    }
}

}  // namespace
}  // namespace talven
