#include "draw/pointer.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "display/refresh.h"
#include "display/view_bench.h"

namespace talven {
namespace {

using test::NothingToRead;
using test::ViewBench;

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kCtrlHome = 0x7700;
constexpr std::uint16_t kCtrlEnd = 0x7500;
constexpr std::uint16_t kAltI = 0x1700;
constexpr std::uint16_t kAltF2 = 0x6900;
constexpr std::uint16_t kAltF4 = 0x6B00;
constexpr std::uint16_t kAltF10 = 0x7100;
constexpr std::uint8_t kShift = 0x02;

// Plane 0 of the whole 640 × 480 screen, a byte per eight pels.
std::vector<std::uint8_t> screen(ViewBench& bench) {
    std::vector<std::uint8_t> bytes(80 * 480);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = bench.planeByte(0, static_cast<std::uint16_t>(i));
    return bytes;
}

int litPels(const std::vector<std::uint8_t>& bytes) {
    int n = 0;
    for (std::uint8_t b : bytes) n += std::popcount(b);
    return n;
}

void placePointer(ViewBench& bench, int x, int y) {
    bench.system().pointer.pointerX = static_cast<std::int16_t>(x);
    bench.system().pointer.pointerY = static_cast<std::int16_t>(y);
}

TEST(Pointer, HandIsMirroredOnTheRightHalfAndFlippedLowDown) {
    struct Case {
        const char* what;
        int x;
        int y;
        int line;  // a screen line of the image, with two of its bytes
        int column;
        std::uint8_t first;
        std::uint8_t second;
    };
    // The hand's top row is FC000000 and its bottom row 0000FF00. The tip is the top-left pel
    // of the plain hand; mirrored, the image lies left of the tip, flipped, above it.
    const Case cases[] = {
        {"plain, top row from the tip", 100, 50, 50, 12, 0x0F, 0xC0},
        {"plain, bottom row", 100, 50, 73, 14, 0x0F, 0xF0},
        {"mirrored, top row ends left of the tip", 400, 50, 50, 49, 0x3F, 0x00},
        {"flipped, top row on the line above the tip", 100, 200, 199, 12, 0x0F, 0xC0},
        {"flipped, bottom row at the image top", 100, 200, 176, 14, 0x0F, 0xF0},
        {"both, top row left of and above the tip", 400, 200, 199, 49, 0x3F, 0x00},
    };
    int handPels = 0;
    for (std::uint32_t row : pointerImage(PointerImageKind::Plain)) handPels += std::popcount(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench;
        refreshWindow(bench.system());  // an erased page: a black screen
        placePointer(bench, c.x, c.y);
        drawPointer(bench.system());
        const auto shown = screen(bench);
        EXPECT_EQ(shown[static_cast<std::size_t>(c.line * 80 + c.column)], c.first);
        EXPECT_EQ(shown[static_cast<std::size_t>(c.line * 80 + c.column + 1)], c.second);
        EXPECT_EQ(litPels(shown), handPels);
        removePointer(bench.system());
        EXPECT_EQ(litPels(screen(bench)), 0);
    }
}

TEST(Pointer, RedrawingElsewhereTakesTheOldImageAwayUnlessARefreshDidAlready) {
    ViewBench bench;
    refreshWindow(bench.system());
    placePointer(bench, 100, 50);
    drawPointer(bench.system());
    const int one = litPels(screen(bench));
    placePointer(bench, 200, 60);
    drawPointer(bench.system());
    EXPECT_EQ(litPels(screen(bench)), one);
    EXPECT_EQ(screen(bench)[50 * 80 + 12], 0);
    // After a refresh the old image is gone; drawing must not put an inverted copy back.
    refreshWindow(bench.system());
    placePointer(bench, 300, 70);
    drawPointer(bench.system());
    EXPECT_EQ(litPels(screen(bench)), one);
}

TEST(Pointer, DrawingThePointerIsBreakpointNine) {
    for (std::uint8_t point : {8, 9}) {
        ViewBench bench;
        bench.system().settings.setBreakPoint(point);
        drawPointer(bench.system());
        drawPointer(bench.system());
        EXPECT_EQ(bench.system().machine.debugger().trapCount(), point == 9 ? 2u : 0u) << +point;
    }
}

TEST(Pointer, MovesPastTheScreenEdgesScrollTheWindow) {
    struct Case {
        const char* what;
        int row, column, x, y;  // window, pointer before
        std::uint16_t code;
        std::uint8_t shift;
        int presses;
        int rowAfter, columnAfter, xAfter, yAfter;
        const char* tones;
        bool magnified = false;
    };
    const Case cases[] = {
        {"Right at the right edge", 0, 0, 639, 30, kRight, 0, 1, 0, 8, 638, 30, ""},
        {"Shift-Right at the right edge", 0, 0, 639, 30, kRight, kShift, 1, 0, 1, 638, 30, ""},
        {"Right held at the right edge", 0, 0, 630, 30, kRight, 0, 3, 0, 24, 638, 30, ""},
        {"Right inside the screen", 0, 0, 600, 30, kRight, 0, 1, 0, 0, 608, 30, ""},
        {"Down at the foot", 0, 0, 50, 479, kDown, 0, 1, 16, 0, 50, 479, ""},
        {"Down at the foot, magnified", 0, 0, 50, 479, kDown, 0, 1, 4, 0, 50, 479, "", true},
        {"Up at the top", 40, 0, 50, 0, kUp, 0, 1, 24, 0, 50, 0, ""},
        {"Up at the top of the page", 0, 0, 50, 1, kUp, 0, 1, 0, 0, 50, 0, "blop"},
        // Left of the left edge the window goes back a screen width only when it is more than
        // 24 bytes in; here it stops at the margin after 30 one-byte steps.
        {"Left at the left edge, 30 bytes in", 0, 30, 4, 30, kLeft, 0, 1, 0, 0, 635, 30, "blop"},
        {"Left at the left edge, 20 bytes in", 0, 20, 4, 30, kLeft, 0, 1, 0, 20, 0, 30, ""},
        {"Home", 10, 5, 300, 200, kHome, 0, 1, 10, 5, 0, 0, ""},
        {"Ctrl-Home", 10, 5, 300, 200, kCtrlHome, 0, 1, 0, 0, 0, 0, ""},
        {"Ctrl-End", 10, 5, 300, 200, kCtrlEnd, 0, 1, 287, 47, 639, 479, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench;
        bench.display().magnified = c.magnified;
        bench.placeWindow(c.row, c.column);
        placePointer(bench, c.x, c.y);
        // The shift state is the one at the read: it stays for the Enter too.
        for (int i = 0; i < c.presses; ++i) bench.keys({c.code}, c.shift);
        bench.keys({kEnter}, c.shift);
        EXPECT_EQ(pointerLoop(bench.system(), PointerMode::Point).index, key::kEnter);
        EXPECT_EQ(bench.windowRow(), c.rowAfter);
        EXPECT_EQ(bench.windowColumn(), c.columnAfter);
        EXPECT_EQ(bench.system().pointer.pointerX, c.xAfter);
        EXPECT_EQ(bench.system().pointer.pointerY, c.yAfter);
        EXPECT_EQ(bench.speakerWords(), c.tones);
    }
}

TEST(Pointer, AltIShowsThePagePelColumnAndRow) {
    struct Case {
        const char* what;
        int row, column, x, y;
        bool magnified;
        const char* field;
    };
    const Case cases[] = {
        {"top-left of the page", 0, 0, 0, 0, false, "   0,   0"},
        {"window and pointer both count", 100, 3, 17, 12, false, "  41, 112"},
        // Magnified, each page pel is 8 x 8 screen pels: page coordinates of the pel under it.
        {"magnified: the pel under the pointer", 100, 3, 17, 12, true, "  26, 101"},
        {"four digits", 200, 47, 639, 60, false, "1015, 260"},
        // Rows past 9999 count their thousands on in letters.
        {"five-digit row", 12300, 0, 0, 45, false, "   0,C345"},
        {"ten thousand", 9990, 0, 7, 10, false, "   7,A000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench;
        bench.display().magnified = c.magnified;
        bench.placeWindow(c.row, c.column);
        placePointer(bench, c.x, c.y);
        std::vector<std::string> fields;
        bench.system().machine.setScreenTextTrace(
            [&](int x, int y, std::span<const std::uint8_t> text) {
                if (x == 520 && y == 0) fields.emplace_back(text.begin(), text.end());
            });
        // On, shown before the next key; off again, not shown before the last.
        bench.keys({kAltI, kAltI, kEnter});
        pointerLoop(bench.system(), PointerMode::Point);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0], c.field);
    }
}

TEST(Pointer, AltFunctionKeysSelectAFontWithABlip) {
    struct Case {
        std::uint16_t code;
        int font;
        const char* tones;
    };
    const Case cases[] = {
        {kAltF2, 2, "blip"},
        {kAltF10, 0, "blip"},
        {kAltF4, 1, "blop blop blop blip"},  // slot 4 is empty: nothing changes
    };
    for (const Case& c : cases) {
        ViewBench bench;
        bench.system().fonts.currentFont = 1;
        bench.system().fonts.rememberedFont = 1;
        bench.keys({c.code, kEnter});
        pointerLoop(bench.system(), PointerMode::Point);
        EXPECT_EQ(bench.system().fonts.currentFont, c.font) << c.code;
        EXPECT_EQ(bench.system().fonts.rememberedFont, c.font) << c.code;
        EXPECT_EQ(bench.speakerWords(), c.tones) << c.code;
    }
}

TEST(Pointer, F1OpensTheHelpViewerAndTheLoopGoesOn) {
    ViewBench bench;
    int indexLines = 0;
    bench.system().machine.setScreenTextTrace(
        [&](int x, int, std::span<const std::uint8_t>) { indexLines += x == 48 ? 1 : 0; });
    bench.keys({0x3B00, 0x011B, kEnter});  // the viewer takes the Esc
    EXPECT_EQ(pointerLoop(bench.system(), PointerMode::Range).index, key::kEnter);
    EXPECT_GT(indexLines, 0);
}

TEST(Pointer, LoopEndsOnlyOnEnterF2OrEscWithoutAHook) {
    ViewBench bench;
    bench.keys({'x', 0x3D00 /* F3 */, 0x5200 /* Ins */, 0x3C00 /* F2 */});
    EXPECT_EQ(pointerLoop(bench.system(), PointerMode::Point).index, key::kF2);
    bench.keys({0x011B});
    EXPECT_EQ(pointerLoop(bench.system(), PointerMode::Point).index, key::kEsc);
    EXPECT_THROW(pointerLoop(bench.system(), PointerMode::Point), NothingToRead);
}

}  // namespace
}  // namespace talven
