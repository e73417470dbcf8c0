// The refresh on the banked and odd-width screens, with reduction and the magnified view: each
// screen byte checked against the page through the display geometry alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/display_fixture.h"
#include "display/display_modes.h"
#include "display/refresh.h"

namespace talven {
namespace {

using platform::Adapter;
using test::DisplayBench;

struct Screen {
    const char* what;
    Adapter adapter;
    std::function<void(System&)> setUp;
};

const std::array<Screen, 5> kScreens{{
    {"CGA 640 x 200, two banks", Adapter::Cga,
     [](System& s) { setDisplayMode(s, kCga6, Check::None); }},
    {"AT&T 640 x 400, four banks", Adapter::Att,
     [](System& s) { setDisplayMode(s, kM40, Check::None); }},
    {"Hercules 720 x 348, four banks of 90 bytes", Adapter::Hercules,
     [](System& s) { setUpHercules(s); }},
    {"Genius 728 x 1008, 91 bytes in two areas", Adapter::Genius,
     [](System& s) { setUpGenius(s); }},
    {"VGA 800 x 600, one plane", Adapter::Vga,
     [](System& s) { setDisplayMode(s, kM5E, Check::None); }},
}};

// Pel `pel` of the page counted from byte `column` of row `row`, the run going on through the
// band (and clear past its end).
bool pagePel(const DisplayBench& bench, int row, int column, int pel) {
    const std::uint8_t byte = bench.rowByte(row, static_cast<std::uint32_t>(column + pel / 8));
    return ((byte >> (7 - pel % 8)) & 1) != 0;
}

TEST(RefreshBanks, ReductionTakesEveryNthPelAndRowOnEveryScreen) {
    for (const Screen& screen : kScreens) {
        for (const std::uint8_t reduction : {1, 2, 4}) {
            SCOPED_TRACE(std::string(screen.what) + ", reduction " + std::to_string(reduction));
            DisplayBench bench(screen.adapter, 6);
            screen.setUp(bench.system());
            ASSERT_TRUE(bench.display().geometrySet);
            bench.fillPattern();
            // Row 37 and column 5 put band ends inside lines and runs into the following rows.
            bench.placeWindow(37, 5);
            bench.display().reduction = reduction;
            refreshWindow(bench.system());
            const DisplayState& d = bench.display();
            const int rowsPerLine = reduction == 1 ? 1 : reduction == 2 ? 2 : 3;
            int mismatches = 0;
            for (int y = 0; y < d.screenLines(); ++y) {
                const ScreenAddress line = d.lineAddress(y);
                const int row = 37 + y * rowsPerLine;
                for (int col = 0; col < d.lineBytes; ++col) {
                    std::uint8_t expected = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        if (pagePel(bench, row, 5, (col * 8 + bit) * reduction))
                            expected |= static_cast<std::uint8_t>(0x80 >> bit);
                    }
                    const auto at = static_cast<std::uint16_t>(line.offset + col);
                    if (bench.video().read(line.segment, at) != expected) ++mismatches;
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(RefreshBanks, MagnifiedViewGivesEachPageRowEightScreenLinesOverTheBanks) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        DisplayBench bench(screen.adapter, 6);
        screen.setUp(bench.system());
        bench.fillPattern();
        bench.placeWindow(11, 3);
        bench.display().magnified = true;
        refreshWindow(bench.system());
        const DisplayState& d = bench.display();
        int mismatches = 0;
        // The magnified view fills the primary area only.
        for (int y = 0; y < d.bankLines * d.banks; ++y) {
            const ScreenAddress line = d.lineAddress(y);
            for (int col = 0; col < d.lineBytes; ++col) {
                // Twenty page bytes are expanded; what lies past them shows clear.
                const bool set = col < 160 && pagePel(bench, 11 + y / 8, 3, col);
                const auto at = static_cast<std::uint16_t>(line.offset + col);
                if (bench.video().read(line.segment, at) != (set ? 0xFF : 0x00)) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// On a 16-colour mode with one plane shown, all four planes hold the screen: the picture the
// front-end renders is white where the page is set and black elsewhere.
TEST(RefreshBanks, OnePlaneOnAPlanarModeRendersThePageInWhite) {
    DisplayBench bench(Adapter::Vga, 6);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::None));
    bench.fillPattern();
    bench.placeWindow(3, 2);
    refreshWindow(bench.system());
    const platform::RenderedFrame frame = bench.video().render();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t expected = pagePel(bench, 3 + y, 2, x) ? 0xFFFFFF : 0x000000;
            if (frame.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] !=
                expected)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace talven
