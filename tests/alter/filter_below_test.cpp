// EDGE, ERODE and DEPOS against the pel-by-pel model of their definitions, and the shapes that
// show what each does.

#include <gtest/gtest.h>

#include "alter/filter_model.h"
#include "alter/filters.h"

namespace talven {
namespace {

namespace test = talven::test::neighbourhood;
using test::Box;
using test::FilterPage;
using test::Pels;

constexpr NeighbourhoodFilter kBelowFilters[] = {
    NeighbourhoodFilter::Edge, NeighbourhoodFilter::Erode, NeighbourhoodFilter::Depos};

Pels run(FilterPage& page, const Pels& before, NeighbourhoodFilter f, Box box) {
    page.put(before);
    page.select(box);
    runOnRange(page.system(), filterOp(f));
    return page.get();
}

void expectSame(const Pels& got, const Pels& expected) {
    int wrong = 0;
    for (int y = 0; y < got.height && wrong < 5; ++y) {
        for (int x = 0; x < got.width && wrong < 5; ++x) {
            if (got.get(x, y) != expected.get(x, y)) {
                ADD_FAILURE() << "pel " << x << ", row " << y << ": " << got.get(x, y);
                ++wrong;
            }
        }
    }
}

TEST(RowBelowFilters, MatchTheModelOnNoiseAndShapesAcrossBandsAndPageEdges) {
    FilterPage page;
    const Pels pictures[] = {test::noise(page.pelWidth(), page.rows(), 8, 11),
                             test::noise(page.pelWidth(), page.rows(), 14, 12),
                             test::noise(page.pelWidth(), page.rows(), 2, 13),
                             test::shapes(page.pelWidth(), page.rows())};
    test::expectModelOnEveryBox(page, kBelowFilters, pictures);
}

TEST(RowBelowFilters, TheWholePageMatchesTheModel) {
    test::expectModelOnTheWholePage(kBelowFilters, 10, 14);
}

TEST(Edge, OfASolidRectangleKeepsItsSidesAndBottomAndMarksTheRowAboveIt) {
    FilterPage page;
    Pels p = Pels(page.pelWidth(), page.rows());
    test::fillRect(p, 40, 20, 80, 30, true);  // pels 40 … 79, rows 20 … 29
    const Pels got = run(page, p, NeighbourhoodFilter::Edge, {2, 14, 10, 30});
    for (int y = 20; y < 29; ++y) {
        EXPECT_TRUE(got.black(40, y)) << y;   // left side
        EXPECT_TRUE(got.black(79, y)) << y;   // right side
        EXPECT_FALSE(got.black(60, y)) << y;  // inside
        EXPECT_FALSE(got.black(41, y)) << y;
    }
    for (int x = 40; x < 80; ++x) EXPECT_TRUE(got.black(x, 29)) << x;  // bottom row
    // The row just above the top edge, one pel wider on each side (below-left, below-right).
    for (int x = 39; x <= 80; ++x) EXPECT_TRUE(got.black(x, 19)) << x;
    EXPECT_FALSE(got.black(38, 19));
    EXPECT_FALSE(got.black(81, 19));
    EXPECT_FALSE(got.black(60, 18));
    EXPECT_FALSE(got.black(60, 30));
}

TEST(ErodeThenDepos, RemovesSpecksOfOneOrTwoPelsAndKeepsLargerShapes) {
    FilterPage page;
    const Pels p = test::shapes(page.pelWidth(), page.rows());
    const Box box{0, 40, 0, 64};
    const Pels eroded = run(page, p, NeighbourhoodFilter::Erode, box);
    page.select(box);
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Depos));
    const Pels got = page.get();
    expectSame(got, test::modelFilter(test::modelFilter(p, NeighbourhoodFilter::Erode, box),
                                      NeighbourhoodFilter::Depos, box));
    EXPECT_FALSE(eroded.black(80, 29));  // ERODE takes the block's bottom row
    EXPECT_TRUE(eroded.black(80, 28));
    EXPECT_FALSE(got.black(2, 2));  // the single pel
    EXPECT_FALSE(got.black(7, 5));  // the pair
    EXPECT_FALSE(got.black(8, 5));
    // The block comes back, one row higher: its left and right columns grow back and DEPOS
    // builds up from the row below.
    for (int x = 75; x < 105; ++x) {
        EXPECT_TRUE(got.black(x, 2)) << x;
        EXPECT_TRUE(got.black(x, 25)) << x;
    }
    EXPECT_TRUE(got.black(20, 14));  // the two-pel line, one row higher
}

// The pel left of the range's first byte is the page's pel there, not a pel of the byte
// itself; at the page's edges ERODE and DEPOS see the edge pel again, so that a solid area
// touching the edge neither loses nor gains a column there.
TEST(ErodeAndDepos, TakeTheNeighboursOfTheRangeFromThePageAndRepeatThePageEdge) {
    FilterPage page;
    Pels p = Pels(page.pelWidth(), page.rows());
    test::fillRect(p, 0, 10, 47, 20, true);       // from the page's left edge to pel 46
    test::fillRect(p, 1016, 10, 1024, 20, true);  // the last byte, to the right edge
    {
        // The range starts at byte 2, whose last pel (23) is set; at byte 5, whose last pel
        // (47) is clear.
        const Pels got = run(page, p, NeighbourhoodFilter::Erode, {5, 3, 5, 20});
        EXPECT_TRUE(got.black(40, 15));   // byte 5's first pel: its left neighbour is set
        EXPECT_FALSE(got.black(46, 15));  // the shape's last pel
    }
    {
        const Pels got = run(page, p, NeighbourhoodFilter::Erode, {0, 128, 5, 20});
        EXPECT_TRUE(got.black(0, 15));
        EXPECT_TRUE(got.black(1023, 15));
        EXPECT_FALSE(got.black(0, 19));  // the shape's bottom row
    }
    {
        Pels q = Pels(page.pelWidth(), page.rows());
        test::fillRect(q, 47, 10, 48, 11, true);  // byte 5's last pel, alone
        const Pels got = run(page, q, NeighbourhoodFilter::Depos, {5, 3, 5, 20});
        EXPECT_FALSE(got.black(40, 10));  // nothing grows at the byte's first pel
        EXPECT_TRUE(got.black(46, 10));
        EXPECT_TRUE(got.black(48, 10));
        EXPECT_TRUE(got.black(47, 9));
        EXPECT_FALSE(got.black(47, 11));
    }
}

}  // namespace
}  // namespace talven
