/*
 * Checks the page refresh and the grid by reading the screen back. A typical test sets a mode on a
 * DisplayBench, fills the page with a pattern, places the window, calls refreshWindow and compares
 * screen bytes with what rowByte gives for the page. Screen positions come from lineAddress or
 * from offsets worked out in the test. Plane settings go in before the mode is set, while window,
 * reduction and magnified are set after it and take effect at the next refresh. Differences are
 * mostly counted and asserted once, so a failure gives one number instead of thousands of lines.
 */
#include "display/refresh.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "display/display_modes.h"

namespace talven {
namespace {

using platform::Adapter;
using test::DisplayBench;

// A screen byte: plane `plane` on the planar modes, the plain byte elsewhere.
std::uint8_t screenByte(DisplayBench& bench, ScreenAddress at, int plane = 0) {
    // On a planar mode a read through the segment returns only the plane selected for reading, so
    // the plane is named here and the segment in `at` is not used. On the other modes `plane` has
    // no effect.
    if (bench.display().planeLimit == 4) return bench.planeByte(plane, at.offset);
    return bench.video().read(at.segment, at.offset);
}

struct ModeCase {
    const char* what;
    Adapter adapter;
    const DisplayMode* mode;
};

// Screen line y has to show page row 3 + y from byte 5 on, whichever bank holds the line.
// lineAddress takes care of the interleaving, so one loop serves all three layouts.
TEST(RefreshWindow, OnePlaneCopiesConsecutivePageRowsIntoTheBankedLines) {
    const std::array<ModeCase, 3> cases{{
        {"one bank, 640 x 480", Adapter::Vga, &kM12},
        {"two banks, 640 x 200", Adapter::Cga, &kCga6},
        {"four banks, 640 x 400", Adapter::Att, &kM40},
    }};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBench bench(c.adapter);
        ASSERT_TRUE(setDisplayMode(bench.system(), *c.mode, Check::None));
        bench.fillPattern();
        // Rows 3 to 482 cross from the first band into the second.
        bench.placeWindow(3, 5);
        refreshWindow(bench.system());
        const DisplayState& d = bench.display();
        int mismatches = 0;
        for (int y = 0; y < d.screenLines(); ++y) {
            const ScreenAddress line = d.lineAddress(y);
            for (int col = 0; col < d.lineBytes; ++col) {
                const ScreenAddress at{line.segment, static_cast<std::uint16_t>(line.offset + col)};
                if (screenByte(bench, at) !=
                    bench.rowByte(3 + y, static_cast<std::uint32_t>(5 + col)))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        if (d.planeLimit == 4) {
            // One plane in use: every plane holds the same byte.
            EXPECT_EQ(screenByte(bench, d.lineAddress(7), 3), bench.rowByte(10, 5));
        }
    }
}

TEST(RefreshWindow, FourPlanesShowFourConsecutiveRowsOnEachLine) {
    DisplayBench bench(Adapter::Vga, 8);
    // The plane count has to be set before the mode, whose set-up puts it into planesInUse. With
    // fewer planes in use the row arithmetic below would not hold.
    bench.system().settings.setColourPlanes(4);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    ASSERT_EQ(bench.display().planesInUse, 4);
    bench.fillPattern();
    bench.placeWindow(1, 2);
    refreshWindow(bench.system());
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
        for (int p = 0; p < 4; ++p) {
            for (int col = 0; col < 80; ++col) {
                const auto offset = static_cast<std::uint16_t>(y * 80 + col);
                if (bench.planeByte(p, offset) !=
                    bench.rowByte(1 + 4 * y + p, static_cast<std::uint32_t>(2 + col))) {
                    ++mismatches;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The refresh leaves every plane enabled.
    bench.video().write(0xA000, 0, 0x3C);
    // A processor write reaches just the planes the map mask enables, so one 0x3C found in all
    // four shows that the refresh did not leave the mask on its last plane.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(bench.planeByte(p, 0), 0x3C) << "plane " << p;
}

TEST(RefreshWindow, ReductionKeepsTheFirstPelOfEachGroupAndSkipsRows) {
    struct Case {
        std::uint8_t reduction;
        std::uint8_t planes;
        int rowsPerLine;  // the rows shown (one per plane), then reduction / 2 times as many left
                          // out
    };
    for (const Case c : {Case{2, 1, 2}, Case{4, 1, 3}, Case{2, 4, 8}}) {
        SCOPED_TRACE("reduction " + std::to_string(c.reduction) + ", planes " +
                     std::to_string(c.planes));
        DisplayBench bench(Adapter::Vga, c.planes == 4 ? 8 : 3);
        bench.system().settings.setColourPlanes(c.planes);
        ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
        bench.fillPattern();
        bench.placeWindow(2, 3);
        bench.display().reduction = c.reduction;
        refreshWindow(bench.system());
        // Runs of 2 or 4 line widths go on into the following rows, stop at a band's end, and
        // rows past the page come from the last band.
        int mismatches = 0;
        for (int y = 0; y < 480; ++y) {
            for (int p = 0; p < c.planes; ++p) {
                const int row = 2 + y * c.rowsPerLine + p;
                for (int col = 0; col < 80; ++col) {
                    std::uint8_t expected = 0;
                    for (int bitPos = 0; bitPos < 8; ++bitPos) {
                        // Traced for reduction 4, col 1, bitPos 3: pel (8 + 3) * 4 = 44 lies in
                        // byte 3 + 5 = 8 of the run, at bit 4 from the left (mask 0x08), and lands
                        // in the screen byte as 0x10.
                        const int pagePel = (col * 8 + bitPos) * c.reduction;
                        const std::uint8_t source =
                            bench.rowByte(row, static_cast<std::uint32_t>(3 + pagePel / 8));
                        if (((source >> (7 - pagePel % 8)) & 1) != 0)
                            expected |= static_cast<std::uint8_t>(0x80 >> bitPos);
                    }
                    if (bench.planeByte(p, static_cast<std::uint16_t>(y * 80 + col)) != expected)
                        ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// A page pel becomes a whole screen byte, 0xFF or 0x00, repeated over eight lines, so 80 screen
// bytes need just ten page bytes and 480 lines just 60 page rows.
TEST(RefreshWindow, MagnifiedViewShowsEachPagePelAsEightByEight) {
    const std::array<ModeCase, 2> cases{{
        {"one bank", Adapter::Vga, &kM12},
        {"two banks", Adapter::Cga, &kCga6},
    }};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBench bench(c.adapter);
        ASSERT_TRUE(setDisplayMode(bench.system(), *c.mode, Check::None));
        bench.fillPattern();
        bench.placeWindow(4, 6);
        bench.display().magnified = true;
        bench.display().reduction = 4;  // plays no part here
        refreshWindow(bench.system());
        const DisplayState& d = bench.display();
        int mismatches = 0;
        for (int y = 0; y < d.screenLines(); ++y) {
            const ScreenAddress line = d.lineAddress(y);
            const int row = 4 + y / 8;
            for (int col = 0; col < d.lineBytes; ++col) {
                const std::uint8_t source =
                    bench.rowByte(row, static_cast<std::uint32_t>(6 + col / 8));
                const std::uint8_t expected = ((source >> (7 - col % 8)) & 1) != 0 ? 0xFF : 0x00;
                const ScreenAddress at{line.segment, static_cast<std::uint16_t>(line.offset + col)};
                if (screenByte(bench, at) != expected) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// The steps share one display state, and each starts from what the refresh before it left there.
// The position is compared as band first and offset second, and refreshWindow writes the corrected
// position back into viewBand and viewOffset.
TEST(RefreshWindow, WindowPastTheScrollLimitIsBroughtBackUnlessMagnified) {
    DisplayBench bench(Adapter::Vga);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    DisplayState& d = bench.display();
    ASSERT_EQ(d.scrollLimitBand, 1);

    // Past the limit by its band alone: offset 100 is below the limit's offset, so a comparison of
    // offsets only would let this through.
    d.viewBand = 2;
    d.viewOffset = 100;
    refreshWindow(bench.system());
    EXPECT_EQ(d.viewBand, d.scrollLimitBand);
    EXPECT_EQ(d.viewOffset, d.scrollLimitOffset);

    // The band is now the limit's own, so a single byte too many in the offset decides.
    d.viewOffset = static_cast<std::uint16_t>(d.scrollLimitOffset + 1);
    refreshWindow(bench.system());
    EXPECT_EQ(d.viewOffset, d.scrollLimitOffset);

    d.viewOffset = 100;  // within the limit: kept
    refreshWindow(bench.system());
    EXPECT_EQ(d.viewOffset, 100);

    // The same position that was brought back in the first step now stays, because the ordinary
    // limit does not apply to the magnified view.
    d.magnified = true;
    d.viewBand = 2;
    refreshWindow(bench.system());
    EXPECT_EQ(d.viewBand, 2);
    EXPECT_EQ(d.viewOffset, 100);
}

// The grid is checked as an exclusive-or against the screen before it, which isolates the inverted
// pels whatever the pattern shows beneath them. The first full grid line is 16 minus the number of
// banks: 15, 14 and 12 for one, two and four banks.
TEST(ToggleGrid, DrawsEverySixteenthLineAndPelAndTwiceLeavesTheScreenAsItWas) {
    struct Case {
        const char* what;
        Adapter adapter;
        const DisplayMode* mode;
        std::uint8_t colourPlanes;
        int firstGridLine;
    };
    const std::array<Case, 4> cases{{
        {"one bank", Adapter::Vga, &kM12, 1, 15},
        {"four colour planes", Adapter::Vga, &kM12, 4, 15},
        {"two banks", Adapter::Cga, &kCga6, 1, 14},
        {"four banks", Adapter::Att, &kM40, 1, 12},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBench bench(c.adapter, 8);
        bench.system().settings.setColourPlanes(c.colourPlanes);
        ASSERT_TRUE(setDisplayMode(bench.system(), *c.mode, Check::None));
        bench.fillPattern();
        refreshWindow(bench.system());
        const DisplayState& d = bench.display();
        // This follows the mode and not colourPlanes: the first case shows one colour plane, yet
        // its grid has to appear in all four planes of the adapter.
        const int planes = d.planeLimit == 4 ? 4 : 1;
        auto snapshot = [&] {
            std::vector<std::uint8_t> bytes;
            for (int y = 0; y < d.screenLines(); ++y) {
                for (int col = 0; col < d.lineBytes; ++col) {
                    for (int p = 0; p < planes; ++p) {
                        const ScreenAddress line = d.lineAddress(y);
                        bytes.push_back(screenByte(
                            bench, {line.segment, static_cast<std::uint16_t>(line.offset + col)},
                            p));
                    }
                }
            }
            return bytes;
        };
        auto at = [&](const std::vector<std::uint8_t>& bytes, int y, int col, int p) {
            return bytes[static_cast<std::size_t>((y * d.lineBytes + col) * planes + p)];
        };
        const std::vector<std::uint8_t> before = snapshot();
        toggleGrid(bench.system());
        const std::vector<std::uint8_t> grid = snapshot();
        for (int p = 0; p < planes; ++p) {
            for (int col = 0; col < 4; ++col) {
                // A plain line: only the sixteenth pel of every 16; a grid line: every pel.
                EXPECT_EQ(at(grid, 0, col, p) ^ at(before, 0, col, p), col % 2 == 1 ? 0x01 : 0x00)
                    << "col " << col;
                EXPECT_EQ(at(grid, c.firstGridLine, col, p) ^ at(before, c.firstGridLine, col, p),
                          0xFF)
                    << "col " << col;
                EXPECT_EQ(at(grid, c.firstGridLine + 16, col, p) ^
                              at(before, c.firstGridLine + 16, col, p),
                          0xFF);
                EXPECT_EQ(
                    at(grid, c.firstGridLine + 1, col, p) ^ at(before, c.firstGridLine + 1, col, p),
                    col % 2 == 1 ? 0x01 : 0x00);
            }
        }
        // The grid was sampled on a few lines and columns, but the restored screen is compared
        // whole, so a stray byte changed elsewhere by only one of the two calls shows up here.
        toggleGrid(bench.system());
        EXPECT_EQ(snapshot(), before);
    }
}

TEST(RefreshWindow, GeniusContinuesWithTheNextRowsInItsSecondArea) {
    DisplayBench bench(Adapter::Genius, 4);
    setUpGenius(bench.system());
    bench.fillPattern();
    bench.placeWindow(2, 1);
    refreshWindow(bench.system());
    int mismatches = 0;
    for (int y = 0; y < 1008; ++y) {
        const bool upper = y < 512;
        const std::uint16_t segment = upper ? 0xA000 : 0xB800;
        const int line = upper ? y : y - 512;
        for (int col = 0; col < 91; ++col) {
            if (bench.video().read(segment, static_cast<std::uint16_t>(line * 91 + col)) !=
                bench.rowByte(2 + y, static_cast<std::uint32_t>(1 + col))) {
                ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RefreshWindow, AmdekTwoFieldsTakeTheEvenAndTheOddRows) {
    DisplayBench bench(Adapter::Amdek, 8, 256);
    setUpAmdekTwoField(bench.system());
    bench.fillPattern();
    bench.placeWindow(1, 7);
    refreshWindow(bench.system());
    // The refresh ends with the second field selected.
    std::array<int, 2> mismatches{};
    // Field 1 has to be read first, since it is the one the refresh leaves selected. The port
    // write at the end of the pass brings in field 0 for the second.
    for (const int field : {1, 0}) {
        for (int l = 0; l < 400; ++l) {
            for (int col = 0; col < 160; ++col) {
                if (bench.video().read(0xA000, static_cast<std::uint16_t>(l * 160 + col)) !=
                    bench.rowByte(1 + 2 * l + field, static_cast<std::uint32_t>(7 + col))) {
                    ++mismatches[static_cast<std::size_t>(field)];
                }
            }
        }
        bench.system().machine.out(0x3DF, 0xC8);
    }
    EXPECT_EQ(mismatches, (std::array<int, 2>{0, 0}));
    const platform::RenderedFrame frame = bench.video().render();
    EXPECT_EQ(frame.width, 1280);
    EXPECT_EQ(frame.height, 800);
}

// No mode is set, so there are no line addresses to draw to. The generation is taken after the
// page is filled, which leaves the two calls as the only thing that could change it.
TEST(RefreshWindow, DrawsNothingBeforeAGeometryIsSet) {
    DisplayBench bench(Adapter::Vga);
    bench.fillPattern();
    const std::uint64_t generation = bench.video().generation();
    refreshWindow(bench.system());
    toggleGrid(bench.system());
    EXPECT_EQ(bench.video().generation(), generation);
}

}  // namespace
}  // namespace talven
