/*
 * Checks clipRange by writing a pseudo-random picture to the page, setting the range's corners,
 * clipping, and reading the whole page back. The expected picture comes from clipModel for
 * ordinary ranges, is built by hand for the whole page, and is the untouched original where there
 * is nothing to keep. Order matters: EMS is allocated before the picture is made, because the
 * picture takes its size from the page as it stands then.
 */
#include "alter/clip.h"

#include <gtest/gtest.h>

#include "alter/alter_page.h"
#include "support/test_system.h"

namespace talven {
namespace {

using alter_test::Corners;
using alter_test::PagePicture;
using test::TestSystem;
using test::TestSystemOptions;

// CLIP as the design states it: every pel of the page outside the rows top … bottom − 1 and
// the bytes left … right − 1 is cleared, the second corner's byte included whatever its bit,
// except on the page's last row.
PagePicture clipModel(const PagePicture& before, int left, int right, int top, int bottom) {
    PagePicture after = before;
    // Stops one row short, so the page's last row keeps its bytes even when it lies outside the
    // range.
    for (int row = 0; row + 1 < before.rows; ++row) {
        for (int c = 0; c < before.rowBytes; ++c) {
            const bool inside = row >= top && row < bottom && c >= left && c < right;
            if (!inside) after.at(row, c) = 0;
        }
    }
    return after;
}

TEST(Clip, ClearsEverythingOutsideTheRangeButThePagesLastRow) {
    struct Case {
        const char* what;
        bool ems;
        Corners corners;
        // Expected bounds in ascending order, right and bottom exclusive: corners at bytes 3 and
        // 9, rows 20 and 41 keep bytes 3 to 8 of rows 20 to 40.
        int left, right, top, bottom;
    };
    const Case cases[] = {
        {"a range inside the first band", false, {3, 0, 20, 9, 0, 41}, 3, 9, 20, 41},
        {"second corner's bit not 0: its byte goes too", false, {3, 5, 20, 9, 4, 41}, 3, 9, 20, 41},
        {"corners the other way round", false, {9, 4, 41, 3, 5, 20}, 3, 9, 20, 41},
        {"from the page's left edge and top", false, {0, 0, 0, 5, 0, 9}, 0, 5, 0, 9},
        {"across conventional and EMS bands", true, {17, 0, 700, 101, 3, 1100}, 17, 101, 700, 1100},
        {"down to the row above the last", true, {1, 0, 5, 127, 0, 1279}, 1, 127, 5, 1279},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSystemOptions o;
        if (c.ems) o.emsKB = 1024;
        TestSystem t(o);
        System& system = t.system();
        if (c.ems) {
            // A failed allocation ends the whole test, not just this case.
            ASSERT_TRUE(t.allocateEms(64));
        }
        const PagePicture before = alter_test::asymmetricPicture(system, 21);
        alter_test::writePage(system, before);
        alter_test::setRange(system, c.corners);
        clipRange(system);
        EXPECT_TRUE(alter_test::readPicture(system) ==
                    clipModel(before, c.left, c.right, c.top, c.bottom));
    }
}

TEST(Clip, WholePageClearsOnlyTheLastByteColumnAboveTheLastRow) {
    TestSystemOptions o;
    o.emsKB = 1024;
    TestSystem t(o);
    System& system = t.system();
    ASSERT_TRUE(t.allocateEms(64));
    const PagePicture before = alter_test::asymmetricPicture(system, 22);
    alter_test::writePage(system, before);
    alter_test::setRange(system, alter_test::wholePage(system));
    clipRange(system);
    const int rowBytes = system.page.rowBytes();
    const int pageRows = system.page.pageRows;
    PagePicture expected = before;
    // The second corner is on the last byte, so right is rowBytes - 1 and that column falls
    // outside the range.
    for (int row = 0; row < pageRows - 1; ++row) expected.at(row, rowBytes - 1) = 0;
    EXPECT_TRUE(alter_test::readPicture(system) == expected);
}

TEST(Clip, RangesWithNothingToKeepChangeNothing) {
    struct Case {
        const char* what;
        Corners corners;
        int blops;
    };
    // clipModel would clear nearly everything here, since left equals right or top equals bottom.
    // In the last case the bits differ (2 and 6), and the page stays unchanged without a blop.
    const Case cases[] = {
        {"one row: empty", {3, 0, 20, 9, 0, 20}, 1},
        {"one column at its first pel: empty", {4, 0, 20, 4, 0, 30}, 1},
        {"both corners in one byte column", {4, 2, 20, 4, 6, 30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSystem t;
        System& system = t.system();
        const PagePicture before = alter_test::asymmetricPicture(system, 23);
        alter_test::writePage(system, before);
        // Discards tones already recorded, so the later count covers clipRange alone.
        alter_test::blopsHeard(system);
        alter_test::setRange(system, c.corners);
        clipRange(system);
        EXPECT_TRUE(alter_test::readPicture(system) == before);
        EXPECT_EQ(alter_test::blopsHeard(system), c.blops);
    }
}

}  // namespace
}  // namespace talven
