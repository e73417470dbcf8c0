#include <gtest/gtest.h>

#include <algorithm>

#include "alter/geometric_model.h"
#include "alter/geometric_ops.h"

namespace talven {
namespace {

using test::geometric::Area;
using test::geometric::Case;
using test::geometric::GeometricBench;
using test::geometric::PelModel;

// TURN: the square of 8·W × 8·W pels at the range's top-left corner, reflected about its
// diagonal: pel p of row r becomes pel r of row p. The square is cut to whole bytes that fit
// between the range's top row and the page's end.
void turnModel(PelModel& m, const Area& a) {
    const int side = 8 * std::min(a.width, (m.rows - a.top) / 8);
    const PelModel old = m;
    for (int r = 0; r < side; ++r) {
        for (int p = 0; p < side; ++p)
            m.set(a.top + r, 8 * a.left + p, old.at(a.top + p, 8 * a.left + r));
    }
}

const Case kCases[] = {
    {"one byte, one row", test::geometric::kNarrowPage, {5, 1, 40, 1}},
    {"two bytes wide, three rows high: a 16 x 16 square",
     test::geometric::kNarrowPage,
     {7, 2, 33, 3}},
    {"odd width, rows not on a multiple of 8", test::geometric::kNarrowPage, {3, 7, 13, 9}},
    {"blocks across a band boundary", test::geometric::kNarrowPage, {100, 5, 230, 2}},
    {"from conventional into EMS, cut at the page's end",
     test::geometric::kWideEmsPage,
     {1000, 9, 90, 5}},
    {"EMS bands, blocks across their boundary", test::geometric::kNarrowEmsPage, {60, 20, 1001, 1}},
    {"cut at the page's end", test::geometric::kNarrowPage, {2, 10, 740, 20}},
};

TEST(Turn, TransposesTheSquareAndTwiceRestoresIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GeometricBench bench(c.page);
        const PelModel before = bench.page();
        PelModel expected = before;
        turnModel(expected, c.area);
        bench.setRange(c.area);
        turnOnRange(bench.system());
        EXPECT_EQ(test::geometric::differences(expected, bench.page()), "");
        EXPECT_EQ(bench.blops(), 0);
        bench.setRange(c.area);
        turnOnRange(bench.system());
        EXPECT_EQ(test::geometric::differences(before, bench.page()), "");
    }
}

// A range 2 bytes wide and 1 row high on an 8192-pel page: the 16 x 16 square is turned
// whatever the height, and nothing right of it or below it changes.
TEST(Turn, TwoBytesWideTurnsSixteenRowsWhateverTheHeight) {
    GeometricBench bench(test::geometric::kWideEmsPage, 3);
    const PelModel before = bench.page();
    bench.setRange(30, 2, 20, 1);
    turnOnRange(bench.system());
    const PelModel after = bench.page();
    for (int r = 0; r < 16; ++r) {
        for (int p = 0; p < 16; ++p)
            EXPECT_EQ(after.at(20 + r, 240 + p), before.at(20 + p, 240 + r)) << r << "," << p;
    }
    PelModel outside = after;
    for (int r = 0; r < 16; ++r) {
        for (int p = 0; p < 16; ++p) outside.set(20 + r, 240 + p, before.at(20 + r, 240 + p));
    }
    EXPECT_EQ(test::geometric::differences(before, outside), "");
}

// Fewer than 8 rows between the range's top and the page's end: no square fits, so TURN
// refuses with a blop and changes nothing. An empty range does the same.
TEST(Turn, NoSquareOnThePageBlopsAndChangesNothing) {
    const Area areas[] = {{2, 4, 761, 3}, {2, 0, 100, 5}};
    for (const Area& a : areas) {
        GeometricBench bench(test::geometric::kNarrowPage);
        const PelModel before = bench.page();
        alter_test::setRange(bench.system(),
                             {a.left, 0, a.top, a.left + a.width, 0, a.top + a.height});
        turnOnRange(bench.system());
        EXPECT_EQ(bench.blops(), 1);
        EXPECT_EQ(test::geometric::differences(before, bench.page()), "");
    }
}

}  // namespace
}  // namespace talven
