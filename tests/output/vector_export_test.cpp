// The run tracer and the four vector writers (ACAD DXF, ACAD DXB, ACAD SLD, GEMDRAW): the
// tracer against a model that walks the pels one by one, every byte of each format for a small
// range, and the geometry each format's fields can hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "files/format_registry.h"
#include "output/run_tracer.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using Runs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Reference for the tracer tests: walks one pel at a time, so it shares none of the tracer's
// logic. Bit 7 of a byte is its leftmost pel and a clear bit is dark. Each pair holds the first
// and last dark pel, both inclusive: F0 0F has clear bits from pel 4 to pel 11 and gives {4, 11}.
Runs modelRuns(const Bytes& row) {
    Runs runs;
    const std::uint32_t pels = static_cast<std::uint32_t>(8 * row.size());
    for (std::uint32_t x = 0; x < pels;) {
        if (((row[x / 8] >> (7 - x % 8)) & 1) != 0) {
            ++x;
            continue;
        }
        const std::uint32_t first = x;
        while (x < pels && ((row[x / 8] >> (7 - x % 8)) & 1) == 0) ++x;
        // x now stands on the first white pel or on the end of the row, so the last dark pel is x
        // - 1 in both cases.
        runs.emplace_back(first, x - 1);
    }
    return runs;
}

// Collects what the tracer hands its callback, in call order, so that a comparison with the
// expected list checks order and count as well as positions.
Runs traced(const Bytes& row) {
    Runs runs;
    traceDarkRuns(row,
                  [&](std::uint32_t first, std::uint32_t last) { runs.emplace_back(first, last); });
    return runs;
}

TEST(RunTracer, FindsTheRunsOfTheEdgeCases) {
    struct Case {
        const char* what;
        Bytes row;
        Runs runs;
    };
    // Pels are numbered from the row's left edge. In the long case FE leaves pel 7 dark, eight
    // zero bytes cover pels 8 to 71 and 3F adds 72 and 73, hence {7, 73}. Runs that reach the
    // row's end have no white pel to close them.
    const Case cases[] = {
        {"a run across a byte boundary", {0xF0, 0x0F}, {{4, 11}}},
        {"a dark row of two bytes", {0x00, 0x00}, {{0, 15}}},
        {"a white row", {0xFF, 0xFF}, {}},
        {"single dark pels at both ends", {0x7F, 0xFE}, {{0, 0}, {15, 15}}},
        {"a run over a whole word and on", Bytes{0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F}, {{7, 73}}},
        {"a run ending with the last word", Bytes(16, 0x00), {{0, 127}}},
        {"no bytes", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(traced(c.row), c.runs);
    }
}

TEST(RunTracer, AgreesWithThePelModelOnRandomRows) {
    // The fixed seed repeats the same rows on each run, so a failing trial can be reproduced.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 4000; ++trial) {
        // 0 to 200 bytes: the empty row and lengths that are not a multiple of eight are included.
        const std::size_t size = random() % 201;
        // Rows of noise; of whole bytes white or dark with noise between; and long stretches of
        // white or of dark (passed in blocks) with a stray byte here and there.
        const int kind = trial % 4;
        Bytes row(size);
        std::uint8_t stretch = 0xFF;
        for (std::uint8_t& b : row) {
            const auto r = static_cast<std::uint8_t>(random());
            if (kind == 0) {
                b = r;
            } else if (kind == 1) {
                // Below 100 the byte is dark, from 100 to 199 white, and from 200 up r itself
                // serves as noise.
                b = r < 100 ? 0x00 : r < 200 ? 0xFF : r;
            } else {
                // Kinds 2 and 3 both come here. The colour flips for 4 of 256 values, about once
                // in 64 bytes, and 6 of 256 give a stray byte, so stretches are usually long
                // enough to span many whole words.
                if (r < 4) stretch = static_cast<std::uint8_t>(~stretch);
                b = r < 250 ? stretch : static_cast<std::uint8_t>(random());
            }
        }
        SCOPED_TRACE(testing::PrintToString(row));
        ASSERT_EQ(traced(row), modelRuns(row));
    }
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
Bytes le16(std::initializer_list<std::uint16_t> words) {
    Bytes b;
    for (const std::uint16_t w : words) {
        b.push_back(static_cast<std::uint8_t>(w & 0xFF));
        b.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return b;
}

// One LINE entity on layer 0. Codes 10 and 20 carry the start and 11 and 21 the end; the single y
// serves both because a run is horizontal. Callers pass the numbers already padded to four places.
std::string dxfLine(const char* x1, const char* y, const char* x2) {
    return std::string("0\r\nLINE\r\n8\r\n0\r\n10\r\n") + x1 + "\r\n20\r\n" + y + "\r\n11\r\n" +
           x2 + "\r\n21\r\n" + y + "\r\n";
}

// A range of two bytes by three rows at byte 3, row 5: a run across the byte boundary (pels 4
// to 11), a dark row (0 to 15), a white row; the bytes around it are dark and must not count.
CodecBench& smallRange(CodecBench& bench) {
    bench.fillPage(0x00);
    for (int r = 5; r < 8; ++r) {
        Bytes row(bench.page().rowBytes(), 0x00);
        row[3] = r == 5 ? 0xF0 : r == 6 ? 0x00 : 0xFF;
        row[4] = r == 5 ? 0x0F : r == 6 ? 0x00 : 0xFF;
        bench.setPageRow(r, row);
    }
    return bench;
}

TEST(VectorWriters, WriteEveryByteOfHeaderRecordsAndTrailer) {
    // The ratio is 53,333,333, or 032DCD55h, stored low word first.
    const Bytes sldHeader = test::concat(
        Bytes{'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'S', 'l', 'i', 'd', 'e', '\r', '\n', 0x1A,
              0x00, 0x56, 0x02},
        // Highest x 16, highest y 3, aspect ratio 16 / 3 × 10,000,000, no hardware fill, 1234h.
        le16({16, 3, 0xCD55, 0x032D, 0, 0x1234}));
    const Bytes gemHeader = le16({0xFFFF, 14, 101, 2,  0, 0,  16, 3, 1905, 1905, 0, 32767, 32767, 0,
                                  15,     0,  1,   0,  1, 16, 1,  0, 0,    1,    0, 108,   0,     2,
                                  0,      0,  0,   17, 0, 1,  0,  1, 32,   0,    1, 0,     1});
    // x counts from the range's left edge, not the page's, so the first run starts at 4 and not at
    // 28. y counts up from the bottom: row 5 is 3, row 6 is 2, and the white row 7, which would be
    // 1, yields no entity.
    const std::string dxf = std::string("0\r\nSECTION\r\n2\r\nENTITIES\r\n") +
                            dxfLine("   4", "   3", "  11") + dxfLine("   0", "   2", "  15") +
                            "0\r\nENDSEC\r\n0\r\nEOF\r\n\x1A";
    // Each run is a byte 01h and four words: x and y of its start, then of its end. Two zero bytes
    // close the file.
    const Bytes dxb =
        test::concat(Bytes{'A', 'u', 't',  'o',  'C',  'A',  'D',  ' ', 'D', 'X', 'B', ' ', '1',
                           '.', '0', '\r', '\n', 0x1A, 0x00, 0x01, 4,   0,   3,   0,   11,  0,
                           3,   0,   0x01, 0,    0,    2,    0,    15,  0,   2,   0},
                     Bytes{0x00, 0x00});
    struct Case {
        FormatId id;
        Bytes file;
    };
    // The slide's y runs upwards like DXF's, while the GEM records count rows down from 0: the
    // same two runs have y 3 and 2 in the one, 0 and 1 in the other.
    const Case cases[] = {
        {FormatId::AcadDxf, Bytes(dxf.begin(), dxf.end())},
        {FormatId::AcadDxb, dxb},
        {FormatId::AcadSlide,
         test::concat(test::concat(sldHeader, le16({4, 3, 11, 3, 0, 2, 15, 2})), le16({0xFC00}))},
        {FormatId::GemDraw, test::concat(test::concat(gemHeader, le16({6, 2, 0, 0, 4, 0, 11, 0, 6,
                                                                       2, 0, 0, 0, 1, 15, 1})),
                                         le16({0xFFFF}))},
    };
    // 41 words; catches a slip in the hand-written table before it is blamed on the writer.
    ASSERT_EQ(gemHeader.size(), 82u);
    for (const Case& c : cases) {
        const FormatEntry& entry = formatEntry(c.id);
        SCOPED_TRACE(std::string(entry.tag));
        CodecBench bench;
        smallRange(bench);
        ASSERT_TRUE(test::saveRange(bench, entry, "V.OUT", test::rangeOf(3, 5, 2, 3)));
        const Bytes file = bench.readFile("V.OUT");
        if (c.id == FormatId::AcadDxf) {
            EXPECT_EQ(textOf(file), textOf(c.file));
        } else {
            EXPECT_EQ(file, c.file);
        }
    }
}

// The y of every LINE entity in a DXF file, in order.
std::vector<std::string> dxfYs(const std::string& dxf) {
    std::vector<std::string> ys;
    for (std::size_t at = dxf.find("\r\n20\r\n"); at != std::string::npos;
         at = dxf.find("\r\n20\r\n", at + 1)) {
        // The six characters matched are the code's own line with the line ends around it. An x of
        // 20 is padded to four places and cannot match, and the end point's y stands behind code
        // 21, so each entity counts once.
        const std::size_t start = at + 6;
        ys.push_back(dxf.substr(start, dxf.find('\r', start) - start));
    }
    return ys;
}

TEST(VectorWriters, DxfCountsYUpFromTheRangeHeightToOne) {
    CodecBench bench;
    bench.fillPage(0x00);
    ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::AcadDxf), "TEN.DXF",
                                test::rangeOf(0, 20, 1, 10)));
    const std::vector<std::string> expected = {"  10", "   9", "   8", "   7", "   6",
                                               "   5", "   4", "   3", "   2", "   1"};
    EXPECT_EQ(dxfYs(textOf(bench.readFile("TEN.DXF"))), expected);
}

TEST(VectorWriters, DxfWritesNumbersWiderThanFourDigitsInFull) {
    // A page of 10,240 rows: 20 conventional bands and 20 in EMS.
    test::TestSystemOptions options;
    options.blocks = 20;
    options.emsKB = 1024;
    CodecBench bench(options);
    ASSERT_TRUE(bench.test().allocateEms(640));
    // The rows set below go up to 10,049, so the page has to reach that far.
    ASSERT_GE(bench.page().pageRows, 10050);
    bench.fillPage(0xFF);
    // y is 10,050 - r, which gives 10050, 10000, 9999, 999 and 1: both sides of the step from four
    // digits to five, and padding below it.
    for (const int r : {0, 50, 51, 9051, 10049}) bench.setPageRow(r, Bytes(128, 0x0F));
    ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::AcadDxf), "TALL.DXF",
                                test::rangeOf(0, 0, 1, 10050)));
    const std::string file = textOf(bench.readFile("TALL.DXF"));
    const std::vector<std::string> expected = {"10050", "10000", "9999", " 999", "   1"};
    EXPECT_EQ(dxfYs(file), expected);
    EXPECT_NE(file.find(dxfLine("   0", "10050", "   3")), std::string::npos);
}

TEST(VectorWriters, ManyRecordsAcrossStagingFlushesComeOutInOrder) {
    CodecBench bench;
    std::mt19937 random(77);
    std::vector<Bytes> range;
    for (int r = 0; r < 60; ++r) {
        Bytes row(bench.page().rowBytes());
        for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random());
        bench.setPageRow(r, row);
        // Bytes 1 to 100, the same columns the saved range takes; the noise outside them must not
        // reach the file.
        range.emplace_back(row.begin() + 1, row.begin() + 101);
    }
    ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::AcadDxb), "MANY.DXB",
                                test::rangeOf(1, 0, 100, 60)));
    Bytes expected = {'A', 'u', 't', 'o', 'C', 'A',  'D',  ' ',  'D', 'X',
                      'B', ' ', '1', '.', '0', '\r', '\n', 0x1A, 0x00};
    for (std::size_t r = 0; r < range.size(); ++r) {
        // The first row gets y 60 and the last gets 1.
        const auto y = static_cast<std::uint16_t>(60 - r);
        for (const auto& [first, last] : modelRuns(range[r])) {
            expected.push_back(0x01);
            const Bytes words =
                le16({static_cast<std::uint16_t>(first), y, static_cast<std::uint16_t>(last), y});
            expected.insert(expected.end(), words.begin(), words.end());
        }
    }
    expected.insert(expected.end(), {0, 0});
    // More than one staging area's worth.
    ASSERT_GT(expected.size(), 40000u);
    EXPECT_EQ(bench.readFile("MANY.DXB"), expected);
}

TEST(VectorWriters, BinaryFormatsRefuseRangesTheirFieldsCannotHold) {
    // Corners past the page give a writer the range's own size, with its rows filled up.
    struct Case {
        const char* what;
        RangeCorners corners;
        bool dxb;
        bool sldAndGem;
    };
    // The limit is 32,767 in a signed word. 4,096 bytes end at pel 32,767 but are 32,768 wide;
    // 5,000 bytes end at pel 39,999. The top row's y equals the height in DXB, so 32,768 rows are
    // one too many there as well. The top of -32000 lets a range be taller than the page.
    const Case cases[] = {
        {"32,768 pels: the last pel fits DXB, the extent not SLD and GEM",
         test::rangeOf(0, 0, 4096, 1), true, false},
        {"40,000 pels", test::rangeOf(0, 0, 5000, 1), false, false},
        {"32,768 rows", test::rangeOf(0, -32000, 1, 32768), false, false},
        {"32,767 rows", test::rangeOf(0, -32000, 1, 32767), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const FormatId id :
             {FormatId::AcadDxb, FormatId::AcadSlide, FormatId::GemDraw, FormatId::AcadDxf}) {
            const FormatEntry& entry = formatEntry(id);
            SCOPED_TRACE(std::string(entry.tag));
            // DXF writes its numbers as text, which has no such limit, so it must accept each of
            // these ranges.
            const bool fits = id == FormatId::AcadDxf   ? true
                              : id == FormatId::AcadDxb ? c.dxb
                                                        : c.sldAndGem;
            CodecBench bench;
            bench.fillPage(0xFF);
            EXPECT_EQ(test::saveRange(bench, entry, "WIDE.OUT", c.corners), fits);
            // A refused range leaves nothing written.
            if (!fits) {
                EXPECT_TRUE(bench.readFile("WIDE.OUT").empty());
            }
        }
    }
}

}  // namespace
}  // namespace talven
