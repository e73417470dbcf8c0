/*
 * Checks the furthest window position that computeScrollLimits stores, for the normal and the
 * magnified view, as a band of 32768 bytes and an offset within it. The limit depends on page
 * size, row width, screen size and planes in use. Setting a mode already computes it, but a later
 * change of planesInUse needs a call of its own.
 */
#include "display/scroll_limits.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "display/display_fixture.h"
#include "display/display_modes.h"

namespace talven {
namespace {

using platform::Adapter;
using test::DisplayBench;

TEST(ComputeScrollLimits, LimitsKeepTheLastRowAndColumnOutOfTheWindow) {
    struct Case {
        const char* what;
        Adapter adapter;
        int blocks;
        std::uint16_t rowBytes;
        std::uint8_t colourPlanes;
        std::function<void(System&)> setUp;
        int screenRows;  // page rows the screen shows
        std::int16_t band;
        std::uint16_t offset;
        std::int16_t magnifiedBand;
        std::uint16_t magnifiedOffset;
    };
    // First case: 98304 / 128 = 768 rows, so the limit is row 768 - 480 - 1 = 287, column 128 - 80
    // - 1 = 47. That is byte 36783, or band 1, offset 4015.
    const std::array<Case, 4> cases{{
        {"640 x 480, one plane", Adapter::Vga, 3, 128, 1,
         [](System& s) { setDisplayMode(s, kM12, Check::Vga); }, 480, 1, 4015, 2, 25007},
        {"640 x 480, four planes", Adapter::Vga, 8, 128, 4,
         [](System& s) { setDisplayMode(s, kM12, Check::Vga); }, 1920, 0, 16303, 7, 1967},
        {"AMDEK two fields", Adapter::Amdek, 10, 256, 1, setUpAmdekTwoField, 800, 3, 24415, 9,
         7007},
        {"Hercules", Adapter::Hercules, 20, 1024, 1, [](System& s) { setUpHercules(s); }, 348, 9,
         4005, 18, 21413},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBench bench(c.adapter, c.blocks, c.rowBytes);
        bench.system().settings.setColourPlanes(c.colourPlanes);
        c.setUp(bench.system());
        const DisplayState& d = bench.display();
        EXPECT_EQ(d.scrollLimitBand, c.band);
        EXPECT_EQ(d.scrollLimitOffset, c.offset);
        // Magnified, the screen shows an eighth of the rows, rounded down: 348 / 8 gives 43 on the
        // Hercules, so its top row is 640 - 43 - 1 = 596.
        EXPECT_EQ(d.magnifiedLimitBand, c.magnifiedBand);
        EXPECT_EQ(d.magnifiedLimitOffset, c.magnifiedOffset);
        // At the limit the window's top row is pageRows - rows - 1, its left column
        // rowBytes - lineBytes - 1.
        const int topRow =
            d.scrollLimitBand * bench.rowsPerBand() + d.scrollLimitOffset / c.rowBytes;
        EXPECT_EQ(topRow, bench.system().page.pageRows - c.screenRows - 1);
        EXPECT_EQ(d.scrollLimitOffset % c.rowBytes, c.rowBytes - d.lineBytes - 1);
    }
}

TEST(ComputeScrollLimits, PageShorterThanTheScreenGivesABandBeforeThePage) {
    // 98304 bytes of page against 1920 rows of 128 bytes: 147537 bytes before the start.
    DisplayBench bench(Adapter::Vga, 3, 128);
    bench.system().settings.setColourPlanes(4);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    // The band is rounded down and not towards zero, which keeps the unsigned offset valid: -5 *
    // 32768 + 16303 = -147537.
    EXPECT_EQ(bench.display().scrollLimitBand, -5);
    EXPECT_EQ(bench.display().scrollLimitOffset, 16303);
}

TEST(ComputeScrollLimits, FollowsAChangeOfThePlanesInUse) {
    DisplayBench bench(Adapter::Vga, 8, 128);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    // Copied before the change, because the second computation overwrites the limit in place.
    const std::int16_t onePlane = bench.display().scrollLimitBand;
    bench.display().planesInUse = 4;
    computeScrollLimits(bench.system());
    EXPECT_EQ(onePlane, 6);  // 262144 - 61440 - 81 = 200623
    EXPECT_EQ(bench.display().scrollLimitBand, 0);
}

}  // namespace
}  // namespace talven
