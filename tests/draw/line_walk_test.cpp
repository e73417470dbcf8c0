// The apply modes, the line walk and the pen passes, against the model of draw_model.h and a
// few lines spelled out pel by pel.

#include "draw/line_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/apply_mode.h"
#include "draw/draw_model.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::Pel;
using test::TestSystem;

// Runs each mode over every bit position, both pattern bits and three old bytes, and takes the
// expected pel from the model.
TEST(ApplyMode, EachModeCombinesThePatternBitAsItsTableSaysAndKeepsTheOtherPels) {
    for (int mode = 0; mode < 6; ++mode) {
        for (int bit = 0; bit < 8; ++bit) {
            const auto mask = static_cast<std::uint8_t>(0x80 >> bit);
            // 00h and FFh give the masked pel both of its values at every position; 5Ah adds
            // neighbours that are not all alike.
            for (std::uint8_t old : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
                for (bool s : {false, true}) {
                    const std::uint8_t out =
                        applyPel(old, mask, s, static_cast<std::uint8_t>(mode));
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " bit " << bit << " old "
                                                    << int{old} << " s " << s);
                    // The complement of the mask is computed as an int, so the extra AND with FFh
                    // limits the comparison to the seven other pels of the byte.
                    EXPECT_EQ(out & ~mask & 0xFF, old & ~mask & 0xFF);
                    EXPECT_EQ((out & mask) != 0, test::modelApply(mode, (old & mask) != 0, s));
                }
            }
        }
    }
}

// A few walks spelled out: B is plotted, A is not, and the pel reached by a step along the
// minor axis is skipped.
TEST(LineWalk, PlotsBNotAAndSkipsTheMinorAxisSteps) {
    // B stands before A here, the order in which pageLine takes them; the drawLine cases further
    // down list A first.
    struct Case {
        const char* what;
        Pel b, a;
        std::vector<Pel> pels;
    };
    // On the diagonal to (3, 3) the walk plots (0, 0) and (1, 0), passes (1, 1) without plotting
    // and plots (2, 1). It ends with (3, 2), the last pel before A.
    const Case cases[] = {
        {"zero length", {5, 5}, {5, 5}, {}},
        {"horizontal", {0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"vertical, upwards", {2, 3}, {2, 0}, {{2, 3}, {2, 2}, {2, 1}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 0}, {2, 1}, {3, 2}}},
        {"mostly across", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"mostly down", {0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
        {"stops at the page's left edge", {2, 1}, {-5, 1}, {{2, 1}, {1, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The model is held to the same literal lists, in walking order, so the larger comparisons
        // below rest on a reference that has itself been checked.
        EXPECT_EQ(test::referenceLine(c.b, c.a, 1024, 768), c.pels);
        TestSystem t;
        System& s = t.system();
        test::erasePage(s);
        pageLine(s, {c.b.first, c.b.second}, {c.a.first, c.a.second});
        std::vector<Pel> sorted = c.pels;
        // The page shows which pels changed but not when, so the expected list is put in order of
        // row and then pel before the comparison.
        std::sort(sorted.begin(), sorted.end(), [](const Pel& l, const Pel& r) {
            return std::pair(l.second, l.first) < std::pair(r.second, r.first);
        });
        const std::vector<std::uint8_t> blank(test::readPage(s).size(), 0);
        EXPECT_EQ(test::changedPels(blank, test::readPage(s), 128), sorted);
    }
}

// Endpoints in all eight octants and on the four axes around (300, 300), and lines that leave
// the page or cross band boundaries; every width from 1 to 3 and every apply mode, on a page
// of distinct bytes, against the model.
TEST(DrawLine, MatchesTheModelInEveryOctantWidthAndApplyMode) {
    std::vector<std::pair<Pel, Pel>> lines;  // (A, B)
    // The sign pairs and three slopes give twelve endpoints: one for each octant and four at
    // exactly 45 degrees, where neither axis is the longer one.
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            lines.push_back({{300 + sx * 37, 300 + sy * 11}, {300, 300}});
            lines.push_back({{300 + sx * 11, 300 + sy * 37}, {300, 300}});
            lines.push_back({{300 + sx * 23, 300 + sy * 23}, {300, 300}});
        }
    }
    lines.push_back({{400, 300}, {300, 300}});
    lines.push_back({{200, 300}, {300, 300}});
    lines.push_back({{300, 400}, {300, 300}});
    lines.push_back({{300, 200}, {300, 300}});
    lines.push_back({{297, 250}, {302, 300}});  // one byte column, not one pel column
    lines.push_back({{1000, 10}, {1023, 0}});   // pen passes leave the page at the top right
    lines.push_back({{5, 767}, {60, 767}});     // pen passes below the last row
    lines.push_back({{700, 240}, {690, 270}});  // across the first band boundary
    lines.push_back({{0, 600}, {1023, 500}});   // the whole width, across a band boundary
    for (int width : {0, 1, 2, 3}) {
        for (int mode = 0; mode < 6; ++mode) {
            // The 24 pairs of width and mode run through all 18 patterns and then repeat the first
            // six, so each pattern is used without a third nested loop.
            const int pattern = (width * 6 + mode) % kFillPatternCount;
            SCOPED_TRACE(testing::Message()
                         << "width " << width << " mode " << mode << " pattern " << pattern);
            TestSystem t;
            System& s = t.system();
            test::fillPage(s, static_cast<std::uint32_t>(width * 6 + mode));
            s.options.penWidth = static_cast<std::uint16_t>(width);
            s.options.applyMode = static_cast<std::uint8_t>(mode);
            s.options.fillPattern = static_cast<std::uint8_t>(pattern);
            // The model copies the page, so it has to be made after the fill and before the first
            // line.
            test::PageModel model = test::PageModel::of(s);
            // The lines pile up on one page and one model without a reset in between. Where they
            // overlap, a later line combines with what an earlier one left, so the drawing order
            // must be the same on both sides.
            for (const auto& [a, b] : lines) {
                drawLine(s, test::pagePoint(a), test::pagePoint(b), LineProgress::Silent);
                test::modelDrawLine(model, a, b, width, pattern, mode);
            }
            const std::vector<std::uint8_t> page = test::readPage(s);
            EXPECT_EQ(test::changedPels(model.bytes, page, 128), std::vector<Pel>{});
        }
    }
}

// Pels x0 … x1 − 1 of rows r0 … r1 − 1.
std::vector<Pel> block(int x0, int x1, int r0, int r1) {
    // The end values are excluded, as A is in a line: block(17, 30, 10, 13) is 13 pels in each of
    // three rows, 39 in all.
    std::vector<Pel> pels;
    for (int r = r0; r < r1; ++r) {
        for (int x = x0; x < x1; ++x) pels.emplace_back(x, r);
    }
    return pels;
}

TEST(DrawLine, PenPassesLieBelowRightOrAlongTheDiagonal) {
    struct Case {
        const char* what;
        Pel a, b;
        int width;
        std::vector<Pel> pels;  // row by row
    };
    // In the short horizontal case pels 17 and 21 are both in byte 2, so the three passes start at
    // 17, 18 and 19 with four pels each and together cover 17 to 22. In the last case each pass
    // plots five pels and three of them coincide, which leaves the seven listed.
    const Case cases[] = {
        {"horizontal, width 3: three rows, below", {30, 10}, {17, 10}, 3, block(17, 30, 10, 13)},
        {"vertical, width 3: three columns, to the right",
         {16, 12},
         {16, 10},
         3,
         block(16, 19, 10, 12)},
        {"short horizontal in one byte column, width 3: passes to the right",
         {21, 10},
         {17, 10},
         3,
         block(17, 23, 10, 11)},
        {"diagonal down to the right, width 2: second pass one pel right and one row down",
         {0, 0},
         {12, 3},
         2,
         // B is below A: the first pass runs up from (12, 3), the second from (13, 4) to (1, 1).
         {{1, 0}, {2, 0}, {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},
          {4, 2}, {5, 2}, {6, 2},  {7, 2},  {8, 2},  {9, 2},  {10, 2},
          {8, 3}, {9, 3}, {10, 3}, {11, 3}, {12, 3}, {12, 4}, {13, 4}}},
        {"45 degrees, B below A, width 2: the second pass mostly on the first",
         {20, 20},
         {24, 24},
         2,
         {{20, 21}, {21, 22}, {22, 23}, {23, 24}, {24, 24}, {24, 25}, {25, 25}}},
        {"45 degrees, B above A, width 2: second pass one pel left and one row up",
         {24, 24},
         {20, 20},
         2,
         {{19, 19}, {20, 19}, {20, 20}, {21, 20}, {22, 21}, {23, 22}, {24, 23}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSystem t;
        System& s = t.system();
        test::erasePage(s);
        s.options.penWidth = static_cast<std::uint16_t>(c.width);
        drawLine(s, test::pagePoint(c.a), test::pagePoint(c.b), LineProgress::Silent);
        const std::vector<std::uint8_t> blank(test::readPage(s).size(), 0);
        std::vector<Pel> expected = c.pels;
        std::sort(expected.begin(), expected.end(), [](const Pel& l, const Pel& r) {
            return std::pair(l.second, l.first) < std::pair(r.second, r.first);
        });
        EXPECT_EQ(test::changedPels(blank, test::readPage(s), 128), expected);
    }
}

TEST(DrawLine, DrawnTwiceWithXorLeavesThePageAsItWas) {
    TestSystem t;
    System& s = t.system();
    test::fillPage(s, 7);
    s.options.applyMode = 1;
    // Pattern 0 has every bit set, so XOR flips each pel that is plotted. Wide pens can plot a pel
    // more than once, but the second drawing repeats the same flips, so every pel is flipped an
    // even number of times in total.
    s.options.fillPattern = 0;
    const std::vector<std::uint8_t> before = test::readPage(s);
    for (int width : {1, 3, 8}) {
        s.options.penWidth = static_cast<std::uint16_t>(width);
        drawLine(s, {40, 3, 20}, {2, 1, 700}, LineProgress::Silent);
        // Without this check a drawLine that did nothing would pass, since the page would also be
        // unchanged after the second call.
        EXPECT_NE(test::readPage(s), before) << width;
        drawLine(s, {40, 3, 20}, {2, 1, 700}, LineProgress::Silent);
        EXPECT_EQ(test::readPage(s), before) << width;
    }
}

TEST(DrawLine, PatternsAndModesOfTheDesignsExamples) {
    struct Case {
        const char* what;
        int pattern, mode;
        bool pageLit;
        bool evenRowLit, oddRowLit;  // the pels of a line along row 10 and one along row 11
    };
    // HORIZ has zero bits in row 10 and one bits in row 11. XOR on a lit page therefore keeps row
    // 10 and clears row 11, while PUNCH copies the bits and does the opposite. NEG PU inverts the
    // bit first, which is why BLACK sets pels and WHITE clears them.
    const Case cases[] = {
        {"WHITE with PUNCH sets", 0, 0, false, true, true},
        {"BLACK with PUNCH clears", 1, 0, true, false, false},
        {"BLACK with NEG PU sets", 1, 3, false, true, true},
        {"NEG PU with WHITE clears", 0, 3, true, false, false},
        {"HORIZ with OR leaves an even row alone", 3, 2, false, false, true},
        {"HORIZ with XOR leaves an even row alone", 3, 1, true, true, false},
        {"HORIZ with PUNCH clears an even row", 3, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSystem t;
        System& s = t.system();
        test::erasePage(s);
        // The background is drawn with PUNCH and WHITE, which set pels whatever was there. The
        // options of the case must be applied after this block, or it would overwrite them.
        if (c.pageLit) {
            s.options.applyMode = 0;
            s.options.fillPattern = 0;
            for (int row = 0; row < 20; ++row)
                drawLine(s, {100, 0, static_cast<std::int16_t>(row)},
                         {0, 0, static_cast<std::int16_t>(row)}, LineProgress::Silent);
        }
        s.options.fillPattern = static_cast<std::uint8_t>(c.pattern);
        s.options.applyMode = static_cast<std::uint8_t>(c.mode);
        // Points are given as byte, bit and row, so A is pel 80 and B is pel 16, and the line
        // covers pels 16 to 79.
        drawLine(s, {10, 0, 10}, {2, 0, 10}, LineProgress::Silent);
        drawLine(s, {10, 0, 11}, {2, 0, 11}, LineProgress::Silent);
        const test::PageModel page = test::PageModel::of(s);
        for (int x = 16; x < 80; ++x) {
            EXPECT_EQ(page.get(x, 10), c.evenRowLit) << x;
            EXPECT_EQ(page.get(x, 11), c.oddRowLit) << x;
        }
        // Pel 15 lies just before B and must keep the background, which shows that the line does
        // not begin a pel early.
        EXPECT_EQ(page.get(15, 10), c.pageLit);
        EXPECT_EQ(page.get(80, 11), c.pageLit);  // A is not plotted
    }
}

TEST(DrawLine, CrossesIntoEmsBandsThroughThePageFrame) {
    test::TestSystemOptions options;
    options.emsKB = 1024;
    options.emsDirect = false;
    TestSystem t(options);
    ASSERT_TRUE(t.allocateEms(256));
    System& s = t.system();
    // The line starts at row 1500, so a smaller page would cut it off before it reached the upper
    // bands.
    ASSERT_GT(s.page.pageRows, 1500);
    test::fillPage(s, 99);
    s.options.penWidth = 3;
    // XOR depends on the old pel, so a byte read from or written to the wrong band leaves a
    // difference from the model.
    s.options.applyMode = 1;
    s.options.fillPattern = 10;
    test::PageModel model = test::PageModel::of(s);
    // With 256 rows to a band, row 1500 is in band 5 and row 100 in band 0, so the three pen
    // passes each go through six bands.
    const Pel a{900, 1500};
    const Pel b{30, 100};
    drawLine(s, test::pagePoint(a), test::pagePoint(b), LineProgress::Silent);
    test::modelDrawLine(model, a, b, 3, 10, 1);
    EXPECT_EQ(test::changedPels(model.bytes, test::readPage(s), 128), std::vector<Pel>{});
}

}  // namespace
}  // namespace talven
