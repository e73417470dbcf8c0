// CONTRAST, SMOOTH, BLUR, WASH and UNSTEP against the pel-by-pel model of their weighted
// counts, and the cases that show what each is for.

#include <gtest/gtest.h>

#include "alter/filter_model.h"
#include "alter/filters.h"

namespace talven {
namespace {

namespace test = talven::test::neighbourhood;
using test::Box;
using test::FilterPage;
using test::Pels;

constexpr NeighbourhoodFilter kCountFilters[] = {
    NeighbourhoodFilter::Contrast, NeighbourhoodFilter::Smooth, NeighbourhoodFilter::Blur,
    NeighbourhoodFilter::Wash, NeighbourhoodFilter::Unstep};

// Runs the filter on `box` of `before` and expects the model's page, the rest unchanged.
void expectModel(FilterPage& page, const Pels& before, NeighbourhoodFilter f, Box box) {
    page.put(before);
    page.expectModel(before, f, box);
}

TEST(WeightedCountFilters, MatchTheModelOnNoiseAndShapesAcrossBandsAndPageEdges) {
    FilterPage page;
    const Pels pictures[] = {test::noise(page.pelWidth(), page.rows(), 8, 1),
                             test::noise(page.pelWidth(), page.rows(), 3, 2),
                             test::noise(page.pelWidth(), page.rows(), 13, 3),
                             test::shapes(page.pelWidth(), page.rows())};
    test::expectModelOnEveryBox(page, kCountFilters, pictures);
}

TEST(WeightedCountFilters, TheWholePageMatchesTheModel) {
    test::expectModelOnTheWholePage(kCountFilters, 9, 4);
}

// The window sees the page around the range: the row above its top row, the row below its
// last row and the pels left and right of its bytes. Two-pel-thick lines split by the range's
// edges survive CONTRAST (a count of 8) only where the filter sees both halves; a one-pel line
// inside it is removed (a count of 5).
TEST(WeightedCountFilters, TheWindowSeesThePageAroundTheRange) {
    FilterPage page;
    Pels p(page.pelWidth(), page.rows());
    const Box box{4, 6, 100, 20};               // pels 32 … 79, rows 100 … 119
    test::fillRect(p, 36, 99, 70, 101, true);   // rows 99 (above) and 100 (top row)
    test::fillRect(p, 36, 119, 70, 121, true);  // rows 119 (last row) and 120 (below)
    test::fillRect(p, 31, 104, 33, 116, true);  // pels 31 (left of it) and 32 (its first)
    test::fillRect(p, 79, 104, 81, 116, true);  // pels 79 (its last) and 80 (right of it)
    test::fillRect(p, 40, 110, 60, 111, true);  // a thin line
    page.put(p);
    page.select(box);
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Contrast));
    const Pels got = page.get();
    EXPECT_TRUE(got.black(50, 100));
    EXPECT_TRUE(got.black(50, 119));
    EXPECT_TRUE(got.black(32, 110));
    EXPECT_TRUE(got.black(79, 110));
    EXPECT_FALSE(got.black(50, 110));
    expectModel(page, p, NeighbourhoodFilter::Contrast, box);
}

// At the page's top row the row above counts as black; at the left edge the pels beyond it.
TEST(WeightedCountFilters, BeyondThePageEdgesIsBlack) {
    FilterPage page;
    Pels p = Pels(page.pelWidth(), page.rows());
    test::fillRect(p, 0, 0, 40, 30, true);
    page.put(p);
    page.select({0, 10, 0, 40});
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Unstep));
    const Pels got = page.get();
    // The corner pel counts 3 neighbours and itself (6): UNSTEP clears it; an edge pel counts
    // 5 and itself (8) and stays.
    EXPECT_FALSE(got.black(0, 0));
    EXPECT_TRUE(got.black(0, 10));
    EXPECT_TRUE(got.black(10, 0));
}

TEST(Contrast, RemovesDotsAndThinLinesAndKeepsSolidAreas) {
    FilterPage page;
    const Pels p = test::shapes(page.pelWidth(), page.rows());
    page.put(p);
    page.select({0, 40, 0, 64});
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Contrast));
    const Pels got = page.get();
    EXPECT_FALSE(got.black(2, 2));    // isolated pel (count 3)
    EXPECT_FALSE(got.black(20, 10));  // one-pel line (count 5)
    EXPECT_FALSE(got.black(45, 20));  // one-pel vertical line
    EXPECT_TRUE(got.black(20, 14));   // two-pel line (count 8)
    EXPECT_TRUE(got.black(80, 8));    // inside the block
    EXPECT_TRUE(got.black(75, 3));    // the block's corner (count 6)
}

TEST(Wash, ClearsSinglePelsAndFillsSingleHoles) {
    FilterPage page;
    const Pels p = test::shapes(page.pelWidth(), page.rows());
    page.put(p);
    page.select({0, 40, 0, 64});
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Wash));
    const Pels got = page.get();
    EXPECT_FALSE(got.black(2, 2));    // isolated pel (count 3)
    EXPECT_TRUE(got.black(85, 12));   // single hole (count 8)
    EXPECT_FALSE(got.black(95, 20));  // a two-by-two hole stays (count 5)
    EXPECT_FALSE(got.black(20, 10));  // a one-pel line goes (count 5)
    EXPECT_TRUE(got.black(20, 14));   // a two-pel line stays (count 8)
}

// Rows of lines every third row: the pels between the lines count 3, the line pels 5.
Pels linesEvery(int width, int height, int period) {
    Pels p(width, height);
    for (int y = 0; y < height; y += period) test::fillRect(p, 0, y, width, y + 1, true);
    return p;
}

TEST(Blur, KeepsSolidAreasAndSetsAboutOnePelInFourAtACountOfThree) {
    FilterPage page;
    Pels p = linesEvery(page.pelWidth(), page.rows(), 3);
    test::fillRect(p, 0, 300, page.pelWidth(), 340, true);
    const Box box{2, 100, 200, 130};
    page.put(p);
    page.select(box);
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Blur));
    const Pels got = page.get();
    int set = 0;
    for (int x = 16; x < 816; ++x) {
        set += got.black(x, 202) ? 1 : 0;  // between two lines: every count 3
        EXPECT_TRUE(got.black(x, 320)) << x;
    }
    // The sum gains 3 a pel and loses 11 a set pel: 3 pels in 11.
    EXPECT_NEAR(set, 800 * 3 / 11, 3);
    expectModel(page, p, NeighbourhoodFilter::Blur, box);
}

TEST(Smooth, GivesStripesOnEvenOrOddPelsByTheCountBand) {
    FilterPage page;
    const Box box{2, 20, 100, 40};
    struct Case {
        const char* what;
        int period;
        int row;
        std::uint8_t expected;
    };
    const Case cases[] = {
        // Lines every third row: between them a count of 3, on them 5 (band 3 … 5).
        {"count 3 between lines", 3, 103, 0xAA},
        {"count 5 on a line", 3, 105, 0xAA},
        // Lines every other row: between them a count of 6 (band 6 … 8).
        {"count 6 between lines", 2, 105, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.put(linesEvery(page.pelWidth(), page.rows(), c.period));
        page.select(box);
        runOnRange(page.system(), filterOp(NeighbourhoodFilter::Smooth));
        const Pels got = page.get();
        for (int x = 24; x < 168; ++x)
            EXPECT_EQ(got.black(x, c.row), ((c.expected << (x % 8)) & 0x80) != 0) << x;
    }
}

TEST(WeightedCountFilters, WithoutTheWorkAreaNothingChanges) {
    FilterPage page;
    const Pels p = test::noise(page.pelWidth(), page.rows(), 8, 5);
    page.put(p);
    page.system().start.ioBuffer = {};
    page.select({3, 10, 10, 10});
    runOnRange(page.system(), filterOp(NeighbourhoodFilter::Contrast));
    EXPECT_TRUE(page.get().at == p.at);
}

}  // namespace
}  // namespace talven
