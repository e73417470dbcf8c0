#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "alter/geometric_model.h"
#include "alter/geometric_ops.h"
#include "display/view_bench.h"

namespace talven {
namespace {

using test::geometric::Area;
using test::geometric::GeometricBench;
using test::geometric::PageSetup;
using test::geometric::PelModel;

// The size point, as the third step of the selection leaves it.
void setSizePoint(System& system, int byte, int bit, int row) {
    system.pointer.range.size =
        PagePoint{static_cast<std::int16_t>(byte), static_cast<std::int16_t>(bit),
                  static_cast<std::int16_t>(row)};
}

int ceilDiv(long long a, long long b) {
    return static_cast<int>((a + b - 1) / b);
}

// SIZE from its definition: new row i is old row ⌈(i + 1)·H / Hn⌉ − 1, new pel x is old pel
// min(⌈x·W / Wn⌉, 8·W − 1); the new area is cut at the page's edges; with CLEAN what the new
// picture does not cover of the old range is 0.
void sizeModel(PelModel& m, const Area& a, int newWidth, int newHeight, bool clean) {
    const PelModel old = m;
    const int outWidth = std::min(newWidth, m.width / 8 - a.left);
    const int outHeight = std::min(newHeight, m.rows - a.top);
    for (int i = 0; i < outHeight; ++i) {
        const int row = ceilDiv(static_cast<long long>(i + 1) * a.height, newHeight) - 1;
        for (int x = 0; x < 8 * outWidth; ++x) {
            const int pel =
                std::min(ceilDiv(static_cast<long long>(x) * a.width, newWidth), 8 * a.width - 1);
            m.set(a.top + i, 8 * a.left + x, old.at(a.top + row, 8 * a.left + pel));
        }
    }
    if (!clean) return;
    for (int r = 0; r < a.height; ++r) {
        for (int p = 0; p < 8 * a.width; ++p) {
            if (r >= outHeight || p >= 8 * outWidth) m.set(a.top + r, 8 * a.left + p, false);
        }
    }
}

struct Case {
    const char* what;
    PageSetup page;
    Area area;
    int sizeByte, sizeRow;  // the size point
};

const Case kCases[] = {
    {"smaller both ways", test::geometric::kNarrowPage, {3, 7, 10, 29}, 6, 21},
    {"larger both ways", test::geometric::kNarrowPage, {3, 5, 10, 13}, 14, 41},
    {"narrower and taller", test::geometric::kNarrowPage, {20, 9, 100, 17}, 24, 140},
    {"wider and shorter", test::geometric::kNarrowPage, {20, 3, 100, 40}, 31, 111},
    {"the same size", test::geometric::kNarrowPage, {8, 6, 60, 20}, 14, 80},
    {"2 x 2 bytes to 1 x 1", test::geometric::kNarrowPage, {40, 2, 300, 2}, 41, 301},
    {"3 rows to 1", test::geometric::kNarrowPage, {40, 1, 300, 3}, 41, 301},
    {"size point above and left of the range",
     test::geometric::kNarrowPage,
     {30, 6, 200, 30},
     26,
     185},
    {"across a band boundary", test::geometric::kNarrowPage, {10, 8, 240, 30}, 15, 290},
    {"from conventional into EMS", test::geometric::kWideEmsPage, {900, 31, 60, 30}, 960, 150},
    {"between two EMS bands", test::geometric::kNarrowEmsPage, {10, 9, 1000, 60}, 15, 1033},
    // The new area cut at the page's edges: a size point left of the range asks for more
    // bytes than the row has left, one above it for more rows than the page has left.
    {"new area past the row's end", test::geometric::kNarrowPage, {100, 10, 50, 10}, 60, 60},
    {"new area past the page's end", test::geometric::kNarrowPage, {4, 3, 700, 30}, 7, 600},
    {"both, on an EMS page", test::geometric::kWideEmsPage, {1000, 10, 100, 20}, 950, 20},
};

TEST(Size, ScalesByTheNearestPelMappingWithLeaveAndWithClean) {
    for (const Case& c : kCases) {
        for (bool clean : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (clean ? ", CLEAN" : ", LEAVE"));
            GeometricBench bench(c.page);
            bench.setClean(clean);
            PelModel expected = bench.page();
            sizeModel(expected, c.area, std::abs(c.sizeByte - c.area.left),
                      std::abs(c.sizeRow - c.area.top), clean);
            bench.setRange(c.area);
            setSizePoint(bench.system(), c.sizeByte, 5, c.sizeRow);
            sizeOnRange(bench.system());
            EXPECT_EQ(test::geometric::differences(expected, bench.page()), "");
            EXPECT_EQ(bench.blops(), 0);
        }
    }
}

// The definition's own examples, checked by hand rather than through the model.
TEST(Size, TheSameSizeLeavesThePictureAndHalvingKeepsEvenPelsOfOddRows) {
    for (bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "CLEAN" : "LEAVE");
        GeometricBench same(test::geometric::kNarrowPage);
        same.setClean(clean);
        const PelModel before = same.page();
        same.setRange(8, 6, 60, 20);
        setSizePoint(same.system(), 14, 0, 80);
        sizeOnRange(same.system());
        EXPECT_EQ(test::geometric::differences(before, same.page()), "");
    }
    // 2 × 2 bytes to 1 × 1: the new row is old row 1, its pels old pels 0, 2, … 14.
    GeometricBench half(test::geometric::kNarrowPage, 8);
    const PelModel before = half.page();
    half.setRange(40, 2, 300, 2);
    setSizePoint(half.system(), 41, 0, 301);
    sizeOnRange(half.system());
    const PelModel after = half.page();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(after.at(300, 320 + x), before.at(301, 320 + 2 * x));
}

// Three rows to one takes row ⌈1·3 / 1⌉ − 1 = 2. (The row accumulator sometimes given for
// shrinking would take row 1; SIZE follows the formula.)
TEST(Size, ThreeRowsToOneTakesTheLastRow) {
    GeometricBench bench(test::geometric::kNarrowPage, 9);
    const PelModel before = bench.page();
    ASSERT_NE(before.row(302), before.row(301));
    bench.setRange(40, 1, 300, 3);
    setSizePoint(bench.system(), 41, 0, 301);
    sizeOnRange(bench.system());
    const PelModel after = bench.page();
    for (int x = 320; x < 328; ++x) EXPECT_EQ(after.at(300, x), before.at(302, x));
}

// With CLEAN a smaller copy sits on a cleared range; with LEAVE the old picture shows around
// it.
TEST(Size, CleanClearsAroundASmallerCopyLeaveKeepsTheOldPicture) {
    const Area a{16, 8, 400, 40};
    for (bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "CLEAN" : "LEAVE");
        GeometricBench bench(test::geometric::kNarrowPage, 10);
        bench.setClean(clean);
        const PelModel before = bench.page();
        bench.setRange(a.left, a.width, a.top, a.height);
        setSizePoint(bench.system(), 19, 0, 410);  // 3 bytes by 10 rows
        sizeOnRange(bench.system());
        const PelModel after = bench.page();
        int oldShown = 0;
        for (int r = 0; r < a.height; ++r) {
            for (int p = 0; p < 64; ++p) {
                if (r < 10 && p < 24) continue;
                const bool v = after.at(a.top + r, 128 + p);
                if (clean) {
                    ASSERT_FALSE(v) << r << "," << p;
                }
                oldShown += v == before.at(a.top + r, 128 + p) ? 1 : 0;
            }
        }
        if (!clean) {
            EXPECT_EQ(oldShown, 40 * 64 - 10 * 24);
        }
    }
}

// A size point on the range's left byte or top row asks for nothing: blop, no change.
TEST(Size, ZeroNewWidthOrHeightBlopsAndChangesNothing) {
    struct Point {
        int byte, row;
    };
    for (const Point& pt : {Point{16, 430}, Point{20, 400}}) {
        GeometricBench bench(test::geometric::kNarrowPage);
        const PelModel before = bench.page();
        bench.setRange(16, 8, 400, 40);
        setSizePoint(bench.system(), pt.byte, 7, pt.row);
        sizeOnRange(bench.system());
        EXPECT_EQ(bench.blops(), 1);
        EXPECT_EQ(test::geometric::differences(before, bench.page()), "");
    }
}

// The entry on a screen: two corners, then the size point, chosen with the pointer keys.
// Esc at the size point changes nothing and tells the list to close.
TEST(SizeEntry, TakesTheRangeThenTheSizePointAndEscLeavesThePage) {
    constexpr std::uint16_t kEnter = 0x1C0D;
    constexpr std::uint16_t kEsc = 0x011B;
    constexpr std::uint16_t kRight = 0x4D00;
    constexpr std::uint16_t kLeft = 0x4B00;
    constexpr std::uint16_t kPgDn = 0x5100;
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc at the size point" : "Enter at the size point");
        test::ViewBench bench;
        System& system = bench.system();
        alter_test::writePage(system, alter_test::asymmetricPicture(system, 12));
        const PelModel before = test::geometric::pageModel(system);
        system.pointer.pointerX = 16;  // page byte 2, row 10
        system.pointer.pointerY = 10;
        // First corner (2, 10); second corner two bytes right and 16 rows down: 2 bytes by 16
        // rows. The size point one byte back and 16 lines further down: 1 byte by 32 rows.
        // (A key given twice in a row counts as held, so the moves alternate.)
        bench.keys({kEnter, kRight, kPgDn, kRight, kEnter, kLeft, kPgDn, escape ? kEsc : kEnter});
        const AlterEnd end = alterSize(system);
        EXPECT_EQ(end, escape ? AlterEnd::Escaped : AlterEnd::Done);
        if (!escape) {
            EXPECT_EQ(system.pointer.range.size.byte, 3);
            EXPECT_EQ(system.pointer.range.size.row, 42);
        }
        PelModel expected = before;
        if (!escape) sizeModel(expected, {2, 2, 10, 16}, 1, 32, false);
        EXPECT_EQ(test::geometric::differences(expected, test::geometric::pageModel(system)), "");
    }
}

}  // namespace
}  // namespace talven
