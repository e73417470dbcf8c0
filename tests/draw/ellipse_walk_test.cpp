// The ellipse walk and the page ellipse with its pen, against the model of draw_model.h, a
// small ellipse spelled out, and the shape of large ellipses.

#include "draw/ellipse_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/draw_model.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::Pel;
using test::TestSystem;

std::vector<Pel> walkPoints(int a, int b) {
    std::vector<Pel> points;
    walkEllipse({a, b}, [&](std::int32_t x, std::int32_t y) { points.emplace_back(x, y); });
    return points;
}

TEST(EllipseWalk, FollowsTheQuadrantFromTheTopToTheSide) {
    // a = b = 2: a diagonal step from (0, 2) to (1, 1), a vertical one to (1, 0), and the
    // centre row carried on to the side at (2, 0).
    EXPECT_EQ(walkPoints(2, 2), (std::vector<Pel>{{0, 2}, {1, 1}, {1, 0}, {2, 0}}));
    // Flat ellipses reach their sides along the centre row: 50 x 1 steps straight down from
    // (0, 1) to (0, 0), then out to (50, 0).
    std::vector<Pel> flat{{0, 1}};
    for (int x = 0; x <= 50; ++x) flat.emplace_back(x, 0);
    EXPECT_EQ(walkPoints(50, 1), flat);
    for (const auto& [a, b] : std::vector<Pel>{{100, 2}, {100, 4}, {100, 10}, {100, 100}}) {
        SCOPED_TRACE(testing::Message() << a << " x " << b << " reaches its side");
        EXPECT_EQ(walkPoints(a, b).back(), Pel(a, 0));
    }
    EXPECT_EQ(walkPoints(0, 5), std::vector<Pel>{});
    EXPECT_EQ(walkPoints(5, 0), std::vector<Pel>{});
    for (const auto& [a, b] : std::vector<Pel>{
             {1, 1}, {3, 7}, {7, 3}, {40, 40}, {100, 13}, {13, 100}, {500, 380}, {1, 300}}) {
        SCOPED_TRACE(testing::Message() << a << " x " << b);
        EXPECT_EQ(walkPoints(a, b), test::referenceEllipseWalk(a, b));
    }
}

TEST(EllipseWalk, LargeEllipsesKeepTheirShape) {
    // Beyond a radius of about 1290 pels, a² × b no longer fits 32 bits: every point must
    // still lie on the ellipse within a pel or two, and the walk must end on the centre row at
    // the side (a 32-bit walk of radius 2000 ends 100 pels short).
    for (const auto& [a, b] :
         std::vector<Pel>{{1500, 1500}, {2000, 2000}, {4000, 900}, {8191, 4000}, {300, 32767}}) {
        SCOPED_TRACE(testing::Message() << a << " x " << b);
        const std::vector<Pel> points = walkPoints(a, b);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front(), Pel(0, b));
        EXPECT_EQ(points.back().second, 0);
        EXPECT_GE(points.back().first, a - 4);
        EXPECT_LE(points.back().first, a);
        double worst = 0;
        for (const Pel& p : points) {
            const double r =
                std::hypot(static_cast<double>(p.first) / a, static_cast<double>(p.second) / b);
            worst = std::max(worst, std::abs(r - 1.0) * std::min(a, b));
        }
        EXPECT_LT(worst, 2.0);
        EXPECT_EQ(points, test::referenceEllipseWalk(a, b));
    }
}

TEST(DrawEllipse, ASmallCircleAndItsDoublePlottedPels) {
    // Centre (100, 50), a = b = 2, never a width chosen: a one-pel pen. The axis ends are each
    // reached by two of the four mirrored points, so XOR lays them twice and they stay as they
    // were; so are the centre-row points (1, 0) and (2, 0).
    const std::vector<Pel> ring = {{100, 48}, {99, 49},  {101, 49}, {98, 50},  {99, 50},
                                   {101, 50}, {102, 50}, {99, 51},  {101, 51}, {100, 52}};
    const std::vector<Pel> diagonals = {{99, 49}, {101, 49}, {99, 51}, {101, 51}};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TestSystem t;
        System& s = t.system();
        test::erasePage(s);
        s.options.applyMode = static_cast<std::uint8_t>(mode);
        drawEllipse(s, test::pagePoint({100, 50}), test::pagePoint({102, 52}));
        const std::vector<std::uint8_t> blank(test::readPage(s).size(), 0);
        EXPECT_EQ(test::changedPels(blank, test::readPage(s), 128), mode == 0 ? ring : diagonals);
    }
}

TEST(DrawEllipse, NothingWhenTheSizePointSharesARowOrAColumnWithTheCentre) {
    TestSystem t;
    System& s = t.system();
    test::fillPage(s, 3);
    s.options.penWidth = 4;
    const std::vector<std::uint8_t> before = test::readPage(s);
    drawEllipse(s, test::pagePoint({300, 200}), test::pagePoint({400, 200}));
    drawEllipse(s, test::pagePoint({300, 200}), test::pagePoint({300, 260}));
    EXPECT_EQ(test::readPage(s), before);
}

TEST(DrawEllipse, ThePatternRowIsTheOffsetFromTheCentre) {
    // HORIZ lights the odd pattern rows. Centre row 13, b = 5, one-pel pen, PUNCH on a lit
    // page: the top and bottom (offset 5, odd) stay lit although page rows 8 and 18 are even;
    // the sides (offset 0) are cleared although page row 13 is odd.
    TestSystem t;
    System& s = t.system();
    test::erasePage(s);
    s.options.fillPattern = 0;
    for (int row = 0; row < 30; ++row) {
        drawLine(s, {20, 0, static_cast<std::int16_t>(row)}, {0, 0, static_cast<std::int16_t>(row)},
                 LineProgress::Silent);
    }
    s.options.fillPattern = 3;
    drawEllipse(s, test::pagePoint({80, 13}), test::pagePoint({89, 18}));
    const test::PageModel page = test::PageModel::of(s);
    EXPECT_TRUE(page.get(80, 8));
    EXPECT_TRUE(page.get(80, 18));
    const Pel side = walkPoints(9, 5).back();
    EXPECT_FALSE(page.get(80 + side.first, 13));
    EXPECT_FALSE(page.get(80 - side.first, 13));
}

// Ellipses near every edge of the page and across band boundaries, with every pen size and
// apply mode, on a page of distinct bytes.
TEST(DrawEllipse, MatchesTheModelWithEveryPenAndApplyMode) {
    struct Shape {
        Pel centre, size;
    };
    const Shape shapes[] = {
        {{500, 400}, {620, 340}},   // across the band boundary at row 512
        {{3, 5}, {40, 30}},         // off the left and top edges
        {{1020, 760}, {980, 700}},  // off the right and bottom edges
        {{600, 300}, {603, 301}},   // small: the pen covers the mirror points
        {{250, 250}, {240, 600}},   // tall, both bands
    };
    for (int width : {0, 1, 2, 3, 8}) {
        for (int mode = 0; mode < 6; ++mode) {
            const int pattern = (width * 5 + mode * 7) % kFillPatternCount;
            SCOPED_TRACE(testing::Message()
                         << "width " << width << " mode " << mode << " pattern " << pattern);
            TestSystem t;
            System& s = t.system();
            test::fillPage(s, static_cast<std::uint32_t>(100 + width * 6 + mode));
            s.options.penWidth = static_cast<std::uint16_t>(width);
            s.options.applyMode = static_cast<std::uint8_t>(mode);
            s.options.fillPattern = static_cast<std::uint8_t>(pattern);
            test::PageModel model = test::PageModel::of(s);
            for (const Shape& shape : shapes) {
                drawEllipse(s, test::pagePoint(shape.centre), test::pagePoint(shape.size));
                test::modelDrawEllipse(model, shape.centre, shape.size, width, pattern, mode);
            }
            EXPECT_EQ(test::changedPels(model.bytes, test::readPage(s), 128), std::vector<Pel>{});
        }
    }
}

TEST(DrawEllipse, DrawnTwiceWithXorLeavesThePageAsItWas) {
    test::TestSystemOptions options;
    options.emsKB = 1024;
    options.emsDirect = false;
    TestSystem t(options);
    ASSERT_TRUE(t.allocateEms(512));
    System& s = t.system();
    test::fillPage(s, 11);
    s.options.applyMode = 1;
    s.options.penWidth = 3;
    s.options.fillPattern = 12;
    const std::vector<std::uint8_t> before = test::readPage(s);
    // Around the seam of conventional and EMS bands (row 768).
    drawEllipse(s, test::pagePoint({512, 800}), test::pagePoint({900, 300}));
    EXPECT_NE(test::readPage(s), before);
    drawEllipse(s, test::pagePoint({512, 800}), test::pagePoint({900, 300}));
    EXPECT_EQ(test::readPage(s), before);
}

}  // namespace
}  // namespace talven
