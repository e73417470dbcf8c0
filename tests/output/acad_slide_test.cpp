// Reading AutoCAD slides (ACAD SLD): what the writer saved comes back as lines at the same
// places, every record kind draws what it says with the page line's walk, and slides that lie
// draw nothing outside the range or the page.

#include "output/acad_slide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/merge_read.h"
#include "draw/apply_mode.h"
#include "files/format_registry.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using Pel = std::pair<int, int>;  // pel column, page row

const FormatEntry& slide() {
    return formatEntry(FormatId::AcadSlide);
}

void putWord(Bytes& b, int w) {
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
}

// A slide header of `level` (1: 34 bytes, 2: 31) with its highest x and y.
Bytes slideHeader(int level, int highestX, int highestY) {
    Bytes b = {'A',
               'u',
               't',
               'o',
               'C',
               'A',
               'D',
               ' ',
               'S',
               'l',
               'i',
               'd',
               'e',
               '\r',
               '\n',
               0x1A,
               0x00,
               0x56,
               static_cast<std::uint8_t>(level)};
    putWord(b, highestX);
    putWord(b, highestY);
    if (level == 1) {
        b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // 1.0 as an 8-byte real
        putWord(b, 0);
        b.push_back(0);
    } else {
        b.insert(b.end(), {0x80, 0x96, 0x98, 0x00});  // 10,000,000
        putWord(b, 0);
        putWord(b, 0x1234);
    }
    return b;
}

void vector(Bytes& b, int x1, int y1, int x2, int y2) {
    for (const int w : {x1, y1, x2, y2}) putWord(b, w);
}

bool lit(CodecBench& bench, int pel, int row) {
    return ((bench.pageRow(row)[static_cast<std::size_t>(pel / 8)] >> (7 - pel % 8)) & 1) != 0;
}

// The lit pels of rows 0 to `rows` − 1.
std::set<Pel> litPels(CodecBench& bench, int rows) {
    std::set<Pel> pels;
    for (int r = 0; r < rows; ++r) {
        const Bytes row = bench.pageRow(r);
        for (int x = 0; x < 8 * bench.page().rowBytes(); ++x) {
            if (((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0) {
                pels.emplace(x, r);
            }
        }
    }
    return pels;
}

TEST(AcadSlideReader, DrawsTheSavedDarkRunsAsLinesAtTheSamePlaces) {
    constexpr int kLeft = 3;
    constexpr int kTop = 5;
    constexpr int kWidth = 20;
    constexpr int kRows = 40;
    struct Case {
        const char* what;
        bool merge;
        int left;
        int top;
    };
    const Case cases[] = {
        {"READ: the page's top-left corner", false, 0, 0},
        {"MERGE into a range elsewhere", true, 7, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        std::mt19937 random(5);
        for (int r = 0; r < bench.page().pageRows; ++r) {
            Bytes row(bench.page().rowBytes());
            // Runs of every length: noise, and whole bytes dark or white.
            for (std::uint8_t& b : row) {
                const auto v = static_cast<std::uint8_t>(random());
                b = v < 60 ? 0x00 : v < 120 ? 0xFF : v;
            }
            if (r == kTop + 1) row.assign(row.size(), 0x00);
            if (r == kTop + 2) row.assign(row.size(), 0xFF);
            if (r == kTop + 3) {
                row[kLeft] = 0xF0;
                row[kLeft + 1] = 0x0F;
            }
            bench.setPageRow(r, row);
        }
        std::set<Pel> expected;
        for (int r = 0; r < kRows; ++r) {
            for (int x = 0; x < 8 * kWidth; ++x) {
                if (!lit(bench, 8 * kLeft + x, kTop + r))
                    expected.emplace(8 * c.left + x, c.top + r);
            }
        }
        ASSERT_TRUE(test::saveRange(bench, slide(), "ROUND.SLD",
                                    test::rangeOf(kLeft, kTop, kWidth, kRows)));
        bench.fillPage(0x00);
        if (c.merge) {
            ASSERT_TRUE(test::mergeInto(bench, slide(), "ROUND.SLD",
                                        test::rangeOf(c.left, c.top, kWidth, kRows)));
        } else {
            ASSERT_TRUE(test::readWhole(bench, slide(), "ROUND.SLD"));
        }
        EXPECT_EQ(bench.system().codec.fileRowBytes, kWidth);
        EXPECT_EQ(bench.system().codec.fileRows, kRows);
        EXPECT_EQ(litPels(bench, c.top + kRows + 8), expected);
    }
}

TEST(AcadSlideReader, DrawsEveryKindOfRecordAndStopsAtTheEnd) {
    Bytes records;
    // From (0, 0) to (3, 1): on the page from row 20 to row 19, walked as the page line walks
    // and with its to point.
    vector(records, 0, 0, 3, 1);
    putWord(records, 0xFF07);  // colour 7
    putWord(records, 0xFD00);  // a solid fill vertex and its four bytes
    putWord(records, 0);
    putWord(records, 0);
    putWord(records, 0xFF01);
    vector(records, 10, 10, 10, 10);  // one pel
    // An offset vector: the new from point (12, 9), to the last one (10, 10).
    putWord(records, 0xFE02);
    records.push_back(0xFF);
    // Both ends offset from (12, 9): from (13, 9) to (17, 9).
    putWord(records, 0xFB01);
    records.insert(records.end(), {0x00, 0x05, 0x00});
    putWord(records, 0xFC00);
    vector(records, 0, 5, 5, 5);  // after the end
    const std::set<Pel> expected = {{0, 20},  {1, 20},  {2, 19},  {3, 19},  {10, 10}, {12, 11},
                                    {11, 11}, {13, 11}, {14, 11}, {15, 11}, {16, 11}, {17, 11}};
    for (const int level : {2, 1}) {
        SCOPED_TRACE(level);
        CodecBench bench;
        bench.fillPage(0x00);
        bench.writeFile("KINDS.SLD", test::concat(slideHeader(level, 64, 20), records));
        bench.test().machine().speaker().takeEvents();
        ASSERT_TRUE(test::readWhole(bench, slide(), "KINDS.SLD"));
        EXPECT_EQ(bench.system().codec.fileRowBytes, 8);
        EXPECT_EQ(bench.system().codec.fileRows, 20);
        EXPECT_EQ(litPels(bench, 30), expected);
        // The first colour or fill record sounds the two tones, the others nothing.
        EXPECT_EQ(test::toneSequence(bench.test().machine().speaker().takeEvents()), "blip blop");
    }
}

TEST(AcadSlideReader, UnderXorAChainOfOffsetVectorsLaysEachJointOnce) {
    Bytes records;
    vector(records, 10, 5, 14, 5);  // row 5, pels 10 to 14; the last from point is (10, 5)
    putWord(records, 0xFE00);       // up to (10, 8): rows 2 to 4, and its end (10, 5) once
    records.push_back(0x03);
    putWord(records, 0xFE02);  // right to (12, 8): row 2, pels 11 and 12
    records.push_back(0x00);
    CodecBench bench;
    bench.fillPage(0x00);
    bench.system().options.applyMode = static_cast<std::uint8_t>(ApplyMode::Xor);
    bench.writeFile("XOR.SLD", test::concat(slideHeader(2, 64, 10), records));
    ASSERT_TRUE(test::readWhole(bench, slide(), "XOR.SLD"));
    const std::set<Pel> expected = {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5},
                                    {10, 4}, {10, 3}, {10, 2}, {11, 2}, {12, 2}};
    EXPECT_EQ(litPels(bench, 12), expected);
}

TEST(AcadSlideReader, RefusesWhatIsNotASlideHeader) {
    Bytes badLevel1 = slideHeader(1, 64, 20);
    badLevel1.resize(33);  // the level-1 header is 34 bytes
    Bytes lowerCase = slideHeader(2, 64, 20);
    lowerCase[0] = 'a';
    Bytes cut = slideHeader(2, 64, 20);
    cut.resize(30);
    Bytes noNul = slideHeader(2, 64, 20);
    noNul[16] = 0x01;
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"an empty file", {}},
        {"shorter than the header", cut},
        {"a cut level-1 header", badLevel1},
        {"another sentinel", lowerCase},
        {"no 0 after the 1Ah", noNul},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("BAD.SLD", c.file);
        EXPECT_FALSE(test::readWhole(bench, slide(), "BAD.SLD"));
    }
}

TEST(AcadSlideReader, LyingSlidesDrawNothingOutsideTheRangeOrThePage) {
    // The range of the first case: bytes 4 to 6 (pels 32 to 55), rows 30 to 39. With a highest
    // y of 12 a slide point (x, y) lies at pel 32 + x, row 42 − y.
    Bytes farOut;
    // From (34, 34) right to far past the page (the walk takes its one row step at once), and
    // up to far above it.
    vector(farOut, 2, 8, 30000, 0);
    vector(farOut, 2, 8, 2, 65535);
    // From far right of the page to the range's left edge: walked in from the page's side.
    vector(farOut, 0x7FFF, 5, 0, 5);
    // Offsets that pile up far beyond every edge.
    for (int i = 0; i < 3000; ++i) farOut.insert(farOut.end(), {0x7F, 0xFE, 0x7F});
    farOut.insert(farOut.end(), {0x00, 0x01, 0x05});  // a vector cut off by the end
    Bytes tall;
    vector(tall, 0, 0, 20, 0);                    // far below the page with a highest y of 65535
    vector(tall, 0, 65535 - 35, 24, 65535 - 35);  // row 35 of the range
    // A range over the page's top-left corner: only byte 0 of rows 0 to 4 are on the page.
    Bytes wide;
    vector(wide, 0, 5, 100, 5);  // row 2, pels −16 to 84
    struct Case {
        const char* what;
        RangeCorners range;
        int highestY;
        Bytes records;
        std::vector<Pel> drawn;
    };
    const Case cases[] = {
        {"vectors and offsets far outside",
         test::rangeOf(4, 30, 3, 10),
         12,
         farOut,
         {{34, 34}, {35, 34}, {55, 35}, {34, 30}, {32, 37}, {55, 37}}},
        {"a highest y past the page",
         test::rangeOf(4, 30, 3, 40),
         65535,
         tall,
         {{32, 65}, {52, 65}}},
        {"a range partly off the page", test::rangeOf(-2, -5, 3, 10), 12, wide, {{0, 2}, {7, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0x00);
        bench.writeFile("LIES.SLD", test::concat(slideHeader(2, 24, c.highestY), c.records));
        const RangeCorners& r = c.range;
        ASSERT_TRUE(test::mergeInto(bench, slide(), "LIES.SLD", r));
        for (const Pel& p : c.drawn) EXPECT_TRUE(lit(bench, p.first, p.second)) << p.first;
        for (const Pel& p : litPels(bench, bench.page().pageRows)) {
            ASSERT_TRUE(p.first >= 8 * r.startByte && p.first < 8 * r.endByte &&
                        p.second >= r.startRow && p.second < r.endRow)
                << "pel " << p.first << " of row " << p.second << " lies outside the range";
        }
    }
}

TEST(AcadSlideReader, EscStopsTheReadWithThePartDrawnSoFar) {
    Bytes file = slideHeader(2, 1024, 700);
    for (int i = 0; i < 2000; ++i) vector(file, i % 1000, 699 - i / 1000, i % 1000, 699 - i / 1000);
    CodecBench bench;
    bench.fillPage(0x00);
    bench.writeFile("LONG.SLD", file);
    int polls = 0;
    bench.system().codec.poll = [&](System&, std::uint32_t) { return ++polls < 3; };
    ASSERT_TRUE(test::readWhole(bench, slide(), "LONG.SLD"));
    EXPECT_TRUE(bench.system().codec.aborted);
    const std::size_t drawn = litPels(bench, 3).size();
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, 2000u);
}

TEST(AcadSlideReader, TheWatcherHearsOfTheReadAndOfItsEnd) {
    Bytes file = slideHeader(2, 1024, 700);
    for (int i = 0; i < 2000; ++i) vector(file, i % 1000, 699 - i / 1000, i % 1000, 699 - i / 1000);
    Bytes cut = file;
    cut.resize(cut.size() - 3);  // the last vector cut off
    putWord(file, 0xFC00);
    struct Case {
        const char* what;
        Bytes file;
        bool allRows;
    };
    const Case cases[] = {{"a whole slide", file, true}, {"a slide cut short", cut, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("W.SLD", c.file);
        std::vector<int> heard;
        bench.system().codec.observer = [&](const TransferWindow& w) {
            heard.push_back(w.rowsDone);
        };
        ASSERT_TRUE(test::readWhole(bench, slide(), "W.SLD"));
        const TransferWindow& w = bench.system().codec.window;
        EXPECT_EQ(w.rowCount, 700);
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        EXPECT_LT(heard.back(), 700);
        EXPECT_EQ(w.rowsDone == w.rowCount, c.allRows) << w.rowsDone;
    }
}

}  // namespace
}  // namespace talven
