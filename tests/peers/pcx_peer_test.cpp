// PCX against tools nobody here wrote: files netpbm and ImageMagick write must decode to the
// pels their own readers see, and the files the system writes must decode in theirs to the
// page they came from.

#include <gtest/gtest.h>

#include <fstream>

#include "codecs/codec_bench.h"
#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "files/format_registry.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::PelPicture;

constexpr int kWidth = 203;  // not a whole number of bytes, nor of words
constexpr int kHeight = 61;

// Runs of many lengths, isolated pels and a diagonal, so that run coding, padding and bit order
// all show.
bool pictureWhite(int x, int y) {
    if (x == y * 3) return false;
    if ((x / 9 + y / 5) % 3 == 0) return true;
    return (x * 7 + y * 13) % 17 < 5;
}

std::string pbmOfPicture() {
    return test::pbmOf(kWidth, kHeight, pictureWhite);
}

bool pageWhite(CodecBench& bench, int x, int y) {
    const Bytes row = bench.pageRow(y);
    return ((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
}

void writeText(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads C:\NAME into the whole page as READ does; false for the header error.
bool readIntoPage(CodecBench& bench, const std::string& name) {
    System& s = bench.system();
    if (!bench.open(name)) return false;
    bench.page().erasePage();
    setWholePageWindow(s);
    const FormatEntry& pcx = formatEntry(kPcxEntry);
    const bool ok = readFileHeader(s, pcx);
    if (ok) readFileBody(s, pcx);
    closeFile(s);
    return ok;
}

std::optional<PelPicture> peerRead(const std::vector<std::string>& argv) {
    const test::ProgramResult r = test::runProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
    return test::parsePnm(r.out);
}

// Every pel of the peer's picture against the page, `negative` for a peer whose sense is the
// opposite of the page's.
void expectPageMatches(CodecBench& bench, const PelPicture& peer, bool negative) {
    int wrong = 0;
    for (int y = 0; y < peer.height; ++y) {
        for (int x = 0; x < peer.width; ++x) {
            if (pageWhite(bench, x, y) != (peer.at(x, y) != negative) && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PcxPeers, NetpbmFilesReadAsNetpbmReadsThem) {
    const auto writer =
        test::findTool("pbmtopcx") ? test::findTool("pbmtopcx") : test::findTool("ppmtopcx");
    const auto reader = test::findTool("pcxtoppm");
    if (!writer || !reader) GTEST_SKIP() << "netpbm's ppmtopcx and pcxtoppm are not installed";
    CodecBench bench;
    writeText(bench.hostPath("PIC.PBM"), pbmOfPicture());
    const test::ProgramResult made = test::runProgram({*writer, bench.hostPath("PIC.PBM")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    writeText(bench.hostPath("NB.PCX"), made.out);

    ASSERT_TRUE(readIntoPage(bench, "NB.PCX"));
    EXPECT_EQ(bench.system().codec.fileRows, kHeight);
    const auto peer = peerRead({*reader, bench.hostPath("NB.PCX")});
    ASSERT_TRUE(peer.has_value());
    ASSERT_EQ(peer->width, kWidth);
    ASSERT_EQ(peer->height, kHeight);
    expectPageMatches(bench, *peer, false);
    EXPECT_EQ(pageWhite(bench, 0, 0), pictureWhite(0, 0));
}

TEST(PcxPeers, ImageMagickFilesReadAsTheirPaletteSays) {
    const auto magick = test::findImageMagick();
    if (!magick) GTEST_SKIP() << "ImageMagick's convert is not installed";
    CodecBench bench;
    writeText(bench.hostPath("PIC.PBM"), pbmOfPicture());
    // A bilevel picture read from a PBM is written as 24-bit PCX; through a palette picture it
    // becomes one plane of one bit, the only kind a monochrome page can take as it is.
    for (const auto& step :
         {std::vector<std::string>{*magick, bench.hostPath("PIC.PBM"), bench.hostPath("PIC.GIF")},
          std::vector<std::string>{*magick, bench.hostPath("PIC.GIF"),
                                   "PCX:" + bench.hostPath("IM.PCX").string()}}) {
        const test::ProgramResult r = test::runProgram(step);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string file = readText(bench.hostPath("IM.PCX"));
    ASSERT_GE(file.size(), 128u);
    ASSERT_EQ(file[3], 1) << "bits per pel";
    ASSERT_EQ(file[65], 1) << "planes";

    ASSERT_TRUE(readIntoPage(bench, "IM.PCX"));
    // ImageMagick takes a set bit of a one-bit PCX for black whatever the palette says (and
    // writes it so); the page takes it for white, as the palette ImageMagick writes says too.
    const auto own = peerRead({*magick, bench.hostPath("IM.PCX"), "pbm:-"});
    ASSERT_TRUE(own.has_value());
    ASSERT_EQ(own->width, kWidth);
    expectPageMatches(bench, *own, true);
    if (const auto netpbm = test::findTool("pcxtoppm")) {
        const auto byPalette = peerRead({*netpbm, bench.hostPath("IM.PCX")});
        ASSERT_TRUE(byPalette.has_value());
        expectPageMatches(bench, *byPalette, false);
    }
}

TEST(PcxPeers, FilesWeWriteDecodeInThePeersToThePage) {
    const auto netpbm = test::findTool("pcxtoppm");
    const auto magick = test::findImageMagick();
    if (!netpbm && !magick) GTEST_SKIP() << "neither pcxtoppm nor ImageMagick is installed";
    CodecBench bench;
    System& s = bench.system();
    bench.page().erasePage();
    for (int y = 0; y < kHeight; ++y) {
        Bytes row(bench.page().rowBytes(), 0);
        for (int x = 0; x < 8 * 26; ++x) {
            if (pictureWhite(x, y))
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        bench.setPageRow(y + 3, row);
    }
    ASSERT_TRUE(bench.create("OURS.PCX"));
    setWindowCorners(s.codec.window, {0, 0, 3, 26, 0, 3 + kHeight});
    ASSERT_TRUE(writeFileBody(s, formatEntry(kPcxEntry)));
    closeFile(s);
    const std::string file = readText(bench.hostPath("OURS.PCX"));
    ASSERT_GE(file.size(), 128u);

    if (netpbm) {
        SCOPED_TRACE("pcxtoppm");
        const auto peer = peerRead({*netpbm, bench.hostPath("OURS.PCX")});
        ASSERT_TRUE(peer.has_value());
        ASSERT_EQ(peer->width, 8 * 26);
        ASSERT_EQ(peer->height, kHeight);
        // netpbm shows each pel in the header palette's colour for its bit.
        auto entry = [&](int i) {
            const auto at = static_cast<std::size_t>(16 + 3 * i);
            return static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at])) << 16 |
                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 1])) << 8 |
                   static_cast<std::uint8_t>(file[at + 2]);
        };
        ASSERT_NE(entry(0), entry(1));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < peer->width; ++x) {
                const std::uint32_t want = entry(pageWhite(bench, x, y + 3) ? 1 : 0);
                if (peer->colour[static_cast<std::size_t>(y * peer->width + x)] != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    if (magick) {
        SCOPED_TRACE("ImageMagick");
        const auto peer = peerRead({*magick, bench.hostPath("OURS.PCX"), "pbm:-"});
        ASSERT_TRUE(peer.has_value());
        ASSERT_EQ(peer->width, 8 * 26);
        ASSERT_EQ(peer->height, kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < peer->width; ++x) {
                if (peer->at(x, y) == pageWhite(bench, x, y + 3)) ++wrong;  // negative, as above
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace talven
