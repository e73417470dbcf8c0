/*
 * Feeds BIOS key codes to view mode and checks what each run leaves behind: screen bytes, display
 * settings, speaker output or the texts caught by a trace hook. A run ends when view mode asks for
 * a key that was not given, which throws NothingToRead back to the test, so keys and hooks must be
 * in place beforehand.
 */
#include "shell/view_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/view_bench.h"

namespace talven {
namespace {

using test::NothingToRead;
using test::ViewBench;

constexpr std::uint16_t kAltG = 0x2200;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kCtrlB = 0x3002;

std::vector<std::uint8_t> screen(ViewBench& bench) {
    // 80 bytes a row by 480 rows is one plane of a 640x480 screen; the 38400 offsets fit the
    // 16-bit index.
    std::vector<std::uint8_t> bytes(80 * 480);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = bench.planeByte(0, static_cast<std::uint16_t>(i));
    return bytes;
}

// Runs view mode on the keys given until it wants one more.
void runViewMode(ViewBench& bench) {
    EXPECT_THROW(viewMode(bench.system()), NothingToRead);
}

TEST(ViewModeKeys, EveryKeyEndsWithARedraw) {
    ViewBench bench;
    bench.fillPattern();
    refreshWindow(bench.system());
    const auto picture = screen(bench);

    // Alt-G is taken inside the key read: the grid stays, and so does the greeting.
    bench.keys({kAltG});
    runViewMode(bench);
    EXPECT_NE(screen(bench), picture);
    // A key view mode does not know redraws all the same: greeting and grid are gone.
    bench.keys({kAltG, 'x' | 0x2D00});
    runViewMode(bench);
    EXPECT_EQ(screen(bench), picture);
}

TEST(ViewModeKeys, NToggleTheFileNameFromAnyShiftStateAndFromTheStream) {
    struct Case {
        const char* what;
        std::uint16_t code;
        bool toggles;
    };
    // The high byte is the scan code, the low byte the character: 0x006E has no scan code and
    // counts by its character, while 0x1C0E carries Ctrl-N's character under another key and must
    // not toggle.
    const Case cases[] = {
        {"n", 0x316E, true},
        {"N", 0x314E, true},
        {"Ctrl-N", 0x310E, true},
        {"Alt-N", 0x3100, true},
        {"n from a macro", 0x006E, true},
        {"B, its neighbour", 0x3062, false},
        {"Ctrl-N's character elsewhere", 0x1C0E, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bench for each case keeps one toggle from undoing the last.
        ViewBench bench;
        bench.keys({c.code});
        runViewMode(bench);
        EXPECT_EQ(bench.display().showName, c.toggles);
    }
}

TEST(ViewModeKeys, F3AndF4StepTheBorderColourAndThePalette) {
    ViewBench bench;
    const std::uint8_t border = bench.display().borderColour;
    const std::uint8_t palette = bench.display().cgaPalette;
    bench.keys({0x3D00, 0x3D00, 0x3E00});  // F3, F3, F4
    runViewMode(bench);
    // The sum is an int, so the cast wraps it to a byte: from 255, two steps give 1.
    EXPECT_EQ(bench.display().borderColour, static_cast<std::uint8_t>(border + 2));
    EXPECT_EQ(bench.display().cgaPalette, static_cast<std::uint8_t>(palette + 1));
}

TEST(ViewModeKeys, F1BlipsAndOpensTheHelpViewer) {
    ViewBench bench;
    int indexLines = 0;
    bench.system().machine.setScreenTextTrace(
        [&](int x, int, std::span<const std::uint8_t>) { indexLines += x == 48 ? 1 : 0; });
    bench.keys({0x3B00, kEsc});  // F1, and Esc leaves the viewer
    runViewMode(bench);
    EXPECT_EQ(bench.speakerWords(), "blip");
    EXPECT_GT(indexLines, 0);
}

TEST(ViewModeKeys, CtrlBOpensTheBreakpointMenuThenViewModeStartsAgain) {
    ViewBench bench;
    std::vector<std::string> texts;
    bench.system().machine.setScreenTextTrace(
        [&](int x, int y, std::span<const std::uint8_t> text) {
            if (x == 0 && y == 0) texts.emplace_back(text.begin(), text.end());
        });
    bench.keys({kCtrlB, kEsc});
    // Esc from the menu ends viewMode with AbortToView, not NothingToRead, so runViewMode would
    // fail here.
    EXPECT_THROW(viewMode(bench.system()), AbortToView);
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    const bool stripShown = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("0       1       2", 0) == 0;
    });
    EXPECT_TRUE(stripShown);
}

}  // namespace
}  // namespace talven
