/*
 * Checks the reader and the sniffer of DEGAS pictures on files put together byte by byte. A header
 * from degasHeader and some screen data become a file on the test bench, the file is read whole,
 * and the page rows are compared with the pels that went in. groupOf spreads colour indices over
 * plane words as the file stores them, and pageIndex collects an index again from a page row.
 * Pages filled with C3h beforehand show which bytes a read left alone.
 */
#include "codecs/degas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

const FormatEntry& degas() {
    return formatEntry(FormatId::Degas);
}

// Resolution word and 16 palette words, the last one FFFFh so that taking it for screen data
// shows.
Bytes degasHeader(std::uint16_t resolution) {
    // Two bytes of resolution and 16 × 2 of palette make 34. The resolution has its high byte
    // first, so 8000h puts 80h in the first byte and 0 in the second.
    Bytes h(34, 0x07);
    h[0] = static_cast<std::uint8_t>(resolution >> 8);
    h[1] = static_cast<std::uint8_t>(resolution);
    h[32] = h[33] = 0xFF;
    return h;
}

// A page 2,048 pels wide, so that a 1,280-pel line of the colour resolutions fits.
CodecBench wideBench() {
    test::TestSystemOptions options;
    options.rowBytes = 256;
    return CodecBench(options);
}

// Plane words (big-endian) of a group of 16 pels with the given colour indices.
Bytes groupOf(const std::vector<unsigned>& indices, unsigned planes) {
    Bytes g;
    for (unsigned p = 0; p < planes; ++p) {
        unsigned word = 0;
        // The leftmost pel is the highest bit of a word, and plane 0 comes first. A group with
        // index 1 at pel 0 and 0 elsewhere begins 80h 00h, and the words of its higher planes are
        // zero.
        for (unsigned i = 0; i < 16; ++i) word |= (indices[i] >> p & 1) << (15 - i);
        g.push_back(static_cast<std::uint8_t>(word >> 8));
        g.push_back(static_cast<std::uint8_t>(word));
    }
    return g;
}

// The page bits of pel x of a colour line: `planes` bits from bit planes × x of the row, the
// highest plane first.
unsigned pageIndex(const Bytes& row, unsigned x, unsigned planes) {
    unsigned v = 0;
    for (unsigned k = 0; k < planes; ++k) {
        // With four planes, pel 2 has bits 8 to 11, the high half of byte 1; in a row that begins
        // 01h 23h its index is 2.
        const unsigned bit = planes * x + k;
        v = v << 1 | (row[bit / 8] >> (7 - bit % 8) & 1);
    }
    return v;
}

TEST(DegasReader, LowResolutionPelsBecomeTheirFourBitIndicesHighestPlaneFirst) {
    std::vector<unsigned> ascending(16);
    for (unsigned i = 0; i < 16; ++i) ascending[i] = i;
    Bytes screen;
    const Bytes group = groupOf(ascending, 4);
    // 4,000 groups of 8 bytes are the 32,000 bytes of a screen: 200 lines of 20 groups, 160 bytes
    // a line.
    for (int g = 0; g < 4000; ++g) screen.insert(screen.end(), group.begin(), group.end());
    CodecBench bench = wideBench();
    bench.fillPage(0xC3);
    bench.writeFile("A.PI1", concat(degasHeader(0), screen));
    ASSERT_TRUE(test::readWhole(bench, degas(), "A.PI1"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 160);
    EXPECT_EQ(bench.system().codec.fileRows, 200);
    const Bytes ordered = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(rowStart(bench, 0, 8), ordered) << "data starts behind the last palette word";
    const Bytes last = bench.pageRow(199);
    // The last group of a line covers bytes 152 to 159. Byte 160 is the first one right of the
    // picture and has to keep the fill.
    EXPECT_EQ(Bytes(last.begin() + 152, last.begin() + 161), concat(ordered, {0xC3}));
    EXPECT_EQ(bench.pageRow(200)[0], 0xC3);
}

TEST(DegasReader, EveryPelOfBothColourResolutionsKeepsItsIndex) {
    std::mt19937 random(11);
    for (const unsigned planes : {4u, 2u}) {
        SCOPED_TRACE(testing::Message() << planes << " planes");
        // Both resolutions take 160 bytes a line: 20 groups of 8 bytes, or 40 groups of 4.
        const unsigned width = planes == 4 ? 320 : 640;
        std::vector<std::vector<unsigned>> indices(200, std::vector<unsigned>(width));
        Bytes screen;
        for (auto& line : indices) {
            for (unsigned x = 0; x < width; x += 16) {
                std::vector<unsigned> group(16);
                for (unsigned& i : group) i = random() % (1u << planes);
                std::copy(group.begin(), group.end(), line.begin() + x);
                const Bytes words = groupOf(group, planes);
                screen.insert(screen.end(), words.begin(), words.end());
            }
        }
        ASSERT_EQ(screen.size(), 32000u);
        CodecBench bench = wideBench();
        bench.writeFile("B.PI", concat(degasHeader(planes == 4 ? 0 : 1), screen));
        ASSERT_TRUE(test::readWhole(bench, degas(), "B.PI"));
        int wrong = 0;
        for (unsigned y = 0; y < 200; ++y) {
            const Bytes row = bench.pageRow(static_cast<int>(y));
            for (unsigned x = 0; x < width; ++x) {
                // The count goes up at each mismatch, but no more than three pels are reported by
                // place, so that a wrong plane order does not flood the log.
                if (pageIndex(row, x, planes) != indices[y][x] && ++wrong < 4) {
                    ADD_FAILURE() << "pel (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DegasReader, HighResolutionIsOneInvertedPlaneOf640By400) {
    const Bytes screen = test::streamBytes(32000);
    CodecBench bench;
    bench.writeFile("C.PI3", concat(degasHeader(2), screen));
    ASSERT_TRUE(test::readWhole(bench, degas(), "C.PI3"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 80);
    EXPECT_EQ(bench.system().codec.fileRows, 400);
    for (int r : {0, 1, 255, 256, 399}) {
        Bytes want(screen.begin() + r * 80, screen.begin() + r * 80 + 80);
        // A set bit in the file is a clear bit on the page, unlike the colour resolutions, whose
        // index bits arrive unchanged.
        for (std::uint8_t& b : want) b = static_cast<std::uint8_t>(~b);
        EXPECT_EQ(rowStart(bench, r, 80), want) << "row " << r;
    }
}

TEST(DegasReader, AFileCutShortPlacesItsWholeGroups) {
    CodecBench bench = wideBench();
    bench.fillPage(0xC3);
    // 100 bytes hold 12 groups of 8 and half of another. The 96 bytes of the whole groups are
    // placed, the last 4 are dropped, and the read still succeeds.
    bench.writeFile("S.PI1", concat(degasHeader(0), Bytes(100, 0xFF)));
    ASSERT_TRUE(test::readWhole(bench, degas(), "S.PI1"));
    EXPECT_EQ(rowStart(bench, 0, 97), concat(Bytes(96, 0xFF), {0xC3}));
    EXPECT_EQ(bench.pageRow(1)[0], 0xC3);
}

TEST(DegasReader, CompressedAndUnknownResolutionsAndShortHeadersAreRefused) {
    const Bytes low = degasHeader(0);
    // The first two have a full header and fail by the resolution word alone; the third lacks the
    // last byte of its palette.
    for (const Bytes& file :
         {concat(degasHeader(0x8000), Bytes(100, 0)), concat(degasHeader(3), Bytes(32000, 0)),
          Bytes(low.begin(), low.begin() + 33)}) {
        CodecBench bench;
        bench.writeFile("BAD.PI1", file);
        EXPECT_FALSE(test::readWhole(bench, degas(), "BAD.PI1"));
    }
}

TEST(DegasSniffing, TheResolutionWordAndTheLengthOfTheFile) {
    const Bytes low = degasHeader(0);
    // 34 bytes of header and 32,000 of screen. The length is passed beside the header bytes, so no
    // file has to exist.
    EXPECT_TRUE(looksLikeDegas(low, 32034));
    EXPECT_TRUE(looksLikeDegas(degasHeader(2), 32066)) << "DEGAS Elite";
    EXPECT_FALSE(looksLikeDegas(degasHeader(3), 32034));
    EXPECT_FALSE(looksLikeDegas(degasHeader(0x8000), 32034)) << "compressed";
    // One byte more than the plain length is enough for a no, although the header is the one
    // accepted above.
    EXPECT_FALSE(looksLikeDegas(low, 32035));
}

}  // namespace
}  // namespace talven
