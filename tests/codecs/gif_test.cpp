/*
 * Checks the GIF reader on pictures that GifFile encodes from plain colour indices, with the
 * project's own LZW encoder and sub-block framing. A test sets the fields of a GifFile, the
 * fixture writes its bytes to the bench and reads them, and expectRows compares the entire page
 * with the rows that planeRows derives from the same indices. An index of several bits is spread
 * over as many page rows, so a picture line takes one row for each bit. Files with damaged or
 * impossible headers must be refused.
 */
#include "codecs/gif.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/lzw_gif.h"
#include "codecs/merge_read.h"
#include "codecs/pcx.h"
#include "ui/keys.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

// Fills the page before a read; a row or byte that still has this value afterwards counts as not
// written.
constexpr std::uint8_t kUntouched = 0xA5;

const FormatEntry& gifReader() {
    // The entry is static because the function returns a reference to it. It has no writer
    // functions, since the tests here only read.
    static const FormatEntry entry =
        test::entryWith(FormatId::Gif, gifReadHeader, nullptr, gifReadBody, nullptr);
    return entry;
}

// Makes up a colour for a table entry. The components wrap at 256: entry 4 is 68, 203 and 28, the
// last from 4 × 71 = 284.
std::array<std::uint8_t, 3> colour(std::size_t i) {
    return {static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 13),
            static_cast<std::uint8_t>(i * 71)};
}

// A GIF of one image; `lines` are its colour indices, picture line by picture line, stored
// in interlaced order when asked.
struct GifFile {
    std::string version = "GIF89a";
    std::uint16_t width = 0;
    std::vector<Bytes> lines;
    unsigned globalBits = 1;  // bits of the screen descriptor and its table
    bool globalTable = true;
    unsigned localBits = 0;  // a local colour table of this many bits when not 0
    bool interlaced = false;
    // Two is the smallest value the format knows, so pictures of two colours use it too.
    unsigned minCodeSize = 2;
    std::vector<Bytes> extensions;    // blocks in front of the image
    // These change the image descriptor alone. The screen descriptor and the pel data keep the
    // real size, so a test can declare a huge picture without building one.
    std::uint16_t declaredWidth = 0;  // the descriptor's width and height when not 0
    std::uint16_t declaredHeight = 0;

    Bytes bytes() const {
        Bytes out(version.begin(), version.end());
        auto word = [&](std::uint16_t v) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        const auto height = static_cast<std::uint16_t>(lines.size());
        word(width);
        word(height);
        // The low three bits hold the table's size as bits minus 1: 0 stands for 2 colours and 7
        // for 256.
        out.push_back(
            static_cast<std::uint8_t>((globalTable ? 0x80 : 0) | 0x70 | (globalBits - 1)));
        out.push_back(0);
        out.push_back(0);
        auto table = [&](unsigned bits) {
            for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
                // The shift by the table's size gives global and local tables of different sizes
                // different colours, so the palette tells which of the two was loaded.
                const auto c = colour(i + bits);
                out.insert(out.end(), c.begin(), c.end());
            }
        };
        if (globalTable) table(globalBits);
        for (const Bytes& e : extensions) out.insert(out.end(), e.begin(), e.end());
        out.push_back(',');
        word(0);
        word(0);
        word(declaredWidth != 0 ? declaredWidth : width);
        word(declaredHeight != 0 ? declaredHeight : height);
        out.push_back(static_cast<std::uint8_t>((localBits != 0 ? 0x80 | (localBits - 1) : 0) |
                                                (interlaced ? 0x40 : 0)));
        if (localBits != 0) table(localBits);
        out.push_back(static_cast<std::uint8_t>(minCodeSize));

        Bytes pels;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The pels are put in stored order before they are compressed, since the LZW data is
            // one stream over the whole picture.
            const Bytes& line = lines[storedLine(i)];
            pels.insert(pels.end(), line.begin(), line.end());
        }
        coding::GifLzwEncoder encoder(minCodeSize);
        // Codes have at most 12 bits, so two bytes a pel leave room even if no pels are joined;
        // the 64 cover the codes that begin and end the stream.
        Bytes data(pels.size() * 2 + 64);
        const auto step = encoder.encode(pels, data);
        const auto tail = encoder.finish(std::span(data).subspan(step.produced));
        data.resize(step.produced + tail.value_or(0));
        Bytes framed(coding::gifSubBlocksBound(data.size()));
        // If the framing gives no size, no image data goes into the file and the trailer follows
        // at once.
        framed.resize(coding::frameSubBlocks(data, framed).value_or(0));
        out.insert(out.end(), framed.begin(), framed.end());
        out.push_back(';');
        return out;
    }

    // The picture line stored in place i.
    std::size_t storedLine(std::size_t i) const {
        if (!interlaced) return i;
        for (auto [start, step] :
             {std::pair<std::size_t, std::size_t>{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            const std::size_t n =
                lines.size() > start ? (lines.size() - start + step - 1) / step : 0;
            if (i < n) return start + i * step;
            i -= n;
        }
        return 0;
    }
};

std::vector<Bytes> indexPicture(std::uint16_t width, std::size_t height, unsigned colours) {
    std::vector<Bytes> lines;
    for (std::size_t y = 0; y < height; ++y) {
        Bytes line(width);
        // The product x × y makes the step from pel to pel depend on the line, so neighbouring
        // lines are not simply shifted copies.
        for (std::size_t x = 0; x < width; ++x)
            line[x] = static_cast<std::uint8_t>((x * 3 + y * 5 + x * y) % colours);
        lines.push_back(line);
    }
    return lines;
}

// Page rows of the picture: `bits` rows per line, row k holding bit k of each index.
std::map<int, Bytes> planeRows(const std::vector<Bytes>& lines, unsigned bits,
                               std::size_t onlyLines = ~std::size_t{0}) {
    std::map<int, Bytes> rows;
    for (std::size_t y = 0; y < std::min(lines.size(), onlyLines); ++y) {
        for (unsigned k = 0; k < bits; ++k) {
            // Rounded up to whole bytes, with the bits right of the last pel 0: the reader has to
            // clear them too.
            Bytes row((lines[y].size() + 7) / 8, 0);
            for (std::size_t x = 0; x < lines[y].size(); ++x) {
                if ((lines[y][x] >> k & 1) != 0)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
            }
            rows[static_cast<int>(y * bits + k)] = row;
        }
    }
    return rows;
}

class GifReader : public ::testing::Test {
protected:
    CodecBench bench;

    bool read(const Bytes& file, const RangeCorners* window = nullptr) {
        // The bench lasts for the whole test, so the page is filled anew and no rows of an earlier
        // picture can pass for those of this one.
        bench.fillPage(kUntouched);
        bench.writeFile("PIC.GIF", file);
        return window == nullptr ? test::readWhole(bench, gifReader(), "PIC.GIF")
                                 : test::mergeInto(bench, gifReader(), "PIC.GIF", *window);
    }
    void expectRows(const std::map<int, Bytes>& rows) {
        const std::size_t pageBytes = bench.page().rowBytes();
        // Goes through the whole page at its full width, so stray writes below or right of the
        // picture fail as well.
        for (int r = 0; r < bench.page().pageRows; ++r) {
            Bytes expected(pageBytes, kUntouched);
            if (const auto it = rows.find(r); it != rows.end()) {
                std::copy(it->second.begin(), it->second.end(), expected.begin());
            }
            ASSERT_EQ(bench.pageRow(r), expected) << "page row " << r;
        }
    }
};

TEST_F(GifReader, SplitsColourIndicesIntoBitPlanesLeastSignificantFirst) {
    struct Case {
        unsigned bits;
        std::uint16_t width;
        std::size_t height;
    };
    for (const Case& c : {Case{1, 13, 4}, Case{2, 9, 3}, Case{4, 11, 5}, Case{3, 70, 6}}) {
        SCOPED_TRACE(c.bits);
        GifFile gif;
        gif.width = c.width;
        gif.globalBits = c.bits;
        // The code size follows the indices but does not go below 2, the value used for the
        // one-bit picture.
        gif.minCodeSize = std::max(2u, c.bits);
        gif.lines = indexPicture(c.width, c.height, 1u << c.bits);
        ASSERT_TRUE(read(gif.bytes()));
        EXPECT_EQ(bench.system().codec.fileRowBytes, (c.width + 7) / 8);
        EXPECT_EQ(bench.system().codec.fileRows, c.height * c.bits);
        EXPECT_EQ(bench.system().codec.fileWidth, c.width);
        expectRows(planeRows(gif.lines, c.bits));
    }
}

TEST_F(GifReader, TakesTheColourPlaneSettingForColourPicturesOnly) {
    struct Case {
        unsigned bits;
        std::uint8_t colourPlanes;
        std::uint8_t planesInUse;
    };
    // The setting is taken over as it is, even where the picture has fewer bits (2 bits with 3
    // planes give 3). A picture of two colours leaves it at 1.
    for (const Case& c : {Case{4, 4, 4}, Case{2, 3, 3}, Case{1, 4, 1}, Case{4, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, colour planes " +
                     std::to_string(c.colourPlanes));
        // Reset for each case, or the value left by the case before could hide that this read did
        // not set it.
        bench.system().display.planesInUse = 1;
        bench.system().settings.setColourPlanes(c.colourPlanes);
        GifFile gif;
        gif.width = 16;
        gif.globalBits = c.bits;
        gif.lines = indexPicture(16, 2, 1u << c.bits);
        ASSERT_TRUE(read(gif.bytes()));
        EXPECT_EQ(bench.system().display.planesInUse, c.planesInUse);
        EXPECT_EQ(bench.system().codec.fileRows, 2 * c.bits);
    }
}

TEST_F(GifReader, PlacesInterlacedLinesInPictureOrder) {
    GifFile gif;
    gif.width = 21;
    gif.globalBits = 2;
    gif.interlaced = true;
    for (std::size_t height : {10u, 1u, 3u, 17u}) {
        SCOPED_TRACE(height);
        gif.lines = indexPicture(21, height, 4);
        // A watcher of the transfer sees the whole window fill up, never a row counted twice.
        std::vector<std::uint16_t> progress;
        bench.system().codec.observer = [&](const TransferWindow& w) {
            EXPECT_EQ(w.rowCount, 2 * height);
            progress.push_back(w.rowsDone);
        };
        ASSERT_TRUE(read(gif.bytes()));
        // The observer refers to locals of this loop pass. It has to go before they do, since the
        // bench lives on and reads again.
        bench.system().codec.observer = nullptr;
        expectRows(planeRows(gif.lines, 2));
        ASSERT_EQ(progress.size(), height);
        for (std::size_t i = 0; i < height; ++i) EXPECT_EQ(progress[i], 2 * (i + 1));
        EXPECT_EQ(bench.system().codec.window.state, WindowState::Finished);
    }
    // Into a range of 9 rows: the first four lines and a half, each at its place, whatever
    // pass it came in.
    gif.lines = indexPicture(21, 12, 4);
    const RangeCorners range{0, 0, 0, 3, 0, 9};
    ASSERT_TRUE(read(gif.bytes(), &range));
    auto rows = planeRows(gif.lines, 2, 5);
    rows.erase(9);
    expectRows(rows);
}

TEST_F(GifReader, EscEndsTheReadAndNoLaterLineIsPlaced) {
    GifFile gif;
    gif.width = 30;
    gif.interlaced = true;
    gif.lines = indexPicture(30, 20, 2);
    // The key waits before the read starts, so not even the first line is placed. The read itself
    // still counts as successful.
    ASSERT_TRUE(bench.test().machine().keyboard().push(keycode::kEsc));
    ASSERT_TRUE(read(gif.bytes()));
    expectRows({});
}

TEST_F(GifReader, PassesOverExtensionBlocksAndALocalColourTable) {
    GifFile gif;
    gif.width = 19;
    gif.globalBits = 1;
    // An extension is a chain of blocks, each with its length in front, closed by a length of 0.
    // The comment has two such blocks, so skipping just the first would stop in the middle of it.
    gif.extensions = {
        {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00},                   // graphic control
        {0x21, 0xFE, 0x05, 'h', 'e', 'l', 'l', 'o', 0x02, '!', '!', 0x00},  // comment
        {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00,
         0x00, 0x00},  // application
    };
    // The local table of 16 colours is the image's: four planes per line.
    gif.localBits = 4;
    gif.minCodeSize = 4;
    gif.lines = indexPicture(19, 6, 16);
    ASSERT_TRUE(read(gif.bytes()));
    expectRows(planeRows(gif.lines, 4));
    for (std::size_t i = 0; i < 16; ++i) {
        // The shift of 4 is that of the local table; had the reader kept the global table, entry 0
        // would be colour 1 instead of colour 4.
        const auto c = colour(i + 4);
        EXPECT_EQ(bench.system().codec.palette[i], pcxRegisterFromColour(c[0], c[1], c[2])) << i;
    }
}

TEST_F(GifReader, LoadsTheFirstSixteenOfALargeColourTable) {
    GifFile gif;
    gif.version = "GIF87a";
    gif.width = 8;
    gif.globalBits = 8;
    gif.minCodeSize = 8;
    gif.lines = indexPicture(8, 3, 256);
    const auto before = bench.system().codec.palette;
    ASSERT_TRUE(read(gif.bytes()));
    EXPECT_EQ(bench.system().codec.fileRows, 24);
    for (std::size_t i = 0; i < 16; ++i) {
        const auto c = colour(i + 8);
        EXPECT_EQ(bench.system().codec.palette[i], pcxRegisterFromColour(c[0], c[1], c[2])) << i;
    }
    EXPECT_EQ(bench.system().codec.palette[16], before[16]);  // the overscan register
    // The highest index in the picture is 45 (x = 7, y = 2), so the rows for bits 6 and 7 are zero
    // throughout. They must be written all the same.
    expectRows(planeRows(gif.lines, 8));
}

TEST_F(GifReader, DataThatEndsEarlyLeavesTheLinesItHad) {
    GifFile gif;
    gif.width = 200;
    gif.globalBits = 1;
    gif.lines = indexPicture(200, 40, 2);
    Bytes file = gif.bytes();
    // Half the file still has the header and the colour table whole, so the cut falls in the
    // compressed data, and the read succeeds with what came before it.
    file.resize(file.size() / 2);
    ASSERT_TRUE(read(file));
    // Whole lines at the top, nothing below the last of them.
    const auto all = planeRows(gif.lines, 1);
    std::size_t placed = 0;
    while (placed < 40) {
        const Bytes row = bench.pageRow(static_cast<int>(placed));
        const Bytes& line = all.at(static_cast<int>(placed));
        // With two colours the even lines are 55h throughout and the odd ones FFh. Neither equals
        // the A5h fill, so the count stops at the first line not placed.
        if (!std::equal(line.begin(), line.end(), row.begin())) break;
        ++placed;
    }
    EXPECT_GT(placed, 5u);
    EXPECT_LT(placed, 40u);
    // The row after the last complete line must be untouched over its whole width, which rules out
    // a line placed in part.
    expectRows(planeRows(gif.lines, 1, placed));
}

TEST_F(GifReader, RefusesFilesItCannotReadWithTheHeaderError) {
    auto base = [] {
        GifFile gif;
        gif.width = 10;
        gif.globalBits = 2;
        gif.lines = indexPicture(10, 4, 4);
        return gif;
    };
    // Applies one change to a fresh copy of the picture, so no case inherits the changes of
    // another.
    auto with = [&](std::function<void(GifFile&)> change) {
        GifFile gif = base();
        change(gif);
        return gif.bytes();
    };
    auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    // 6 bytes of signature, 7 of screen descriptor and 4 colours of 3 bytes. The cuts below are
    // counted from this end of the table.
    const std::size_t tableEnd = 13 + 3 * 4;
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"not GIF", with([](GifFile& g) { g.version = "GIT89a"; })},
        {"the trailer before any image", with([](GifFile& g) { g.extensions = {{';'}}; })},
        {"an unknown block", with([](GifFile& g) { g.extensions = {{0x00}}; })},
        {"cut inside the colour table", cut(base().bytes(), tableEnd - 2)},
        {"cut inside an extension",
         cut(with([](GifFile& g) {
                 // The cut leaves the first five bytes of this: introducer, label, length and two
                 // letters, where the length promises five.
                 g.extensions = {{0x21, 0xFE, 0x05, 'a', 'b', 'c', 'd', 'e', 0}};
             }),
             tableEnd + 5)},
        {"cut inside the image descriptor", cut(base().bytes(), tableEnd + 6)},
        {"width 0", with([](GifFile& g) { g.width = 0; })},
        {"height 0", with([](GifFile& g) { g.lines.clear(); })},
        {"minimum code size 0", with([](GifFile& g) { g.minCodeSize = 0; })},
        {"minimum code size 12", with([](GifFile& g) { g.minCodeSize = 12; })},
        {"more page rows than 65535", with([](GifFile& g) {
             g.globalBits = 8;
             // 8,192 lines of eight bits are 65,536 page rows, one more than allowed. The data has
             // just four lines, so the descriptor has to decide.
             g.declaredHeight = 8192;
         })},
        {"lines too wide for their planes", with([](GifFile& g) {
             g.globalBits = 8;
             // 20,000 pels are 2,500 bytes in a plane, and eight planes make 20,000 bytes for one
             // picture line.
             g.declaredWidth = 20000;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read(c.file));
    }
}

}  // namespace
}  // namespace talven
