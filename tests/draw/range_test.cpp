/*
 * Checks how two marked corners become a range of page bytes and rows, and how that range is shown
 * on the screen. Key codes are queued on a bench first; the selection loop then reads them, moves
 * the pointer and writes corners into the shared pointer state, which the tests compare with page
 * positions worked out by hand. Normalising is a separate step that orders the corners and derives
 * width and height. The highlight tests skip the loop: they set a corner and a pointer, call the
 * key hook directly and compare screen contents before and after.
 */
#include "draw/range.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/system.h"
#include "display/refresh.h"
#include "display/scroll_limits.h"
#include "display/view_bench.h"
#include "draw/pointer.h"

namespace talven {
namespace {

using test::ViewBench;

// Key words carry the scan code in the high byte and the character in the low byte, which is 0 for
// keys that produce no character.
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kF2 = 0x3C00;
constexpr std::uint16_t kF7 = 0x4100;
constexpr std::uint16_t kDel = 0x5300;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kCtrlEnd = 0x7500;

// Takes screen pels, not page pels: the same pointer marks another page position once the window
// has moved.
void placePointer(ViewBench& bench, int x, int y) {
    bench.system().pointer.pointerX = static_cast<std::int16_t>(x);
    bench.system().pointer.pointerY = static_cast<std::int16_t>(y);
}

// Plain ints let the case tables do without casts; rangeOf narrows them to the 16-bit fields. A
// corner's horizontal page pel is 8 * byte + bit.
struct Corners {
    int startByte, startBit, startRow, endByte, endBit, endRow;
};

void expectCorners(const Range& r, Corners c) {
    EXPECT_EQ(r.startByte, c.startByte);
    EXPECT_EQ(r.startBit, c.startBit);
    EXPECT_EQ(r.startRow, c.startRow);
    EXPECT_EQ(r.endByte, c.endByte);
    EXPECT_EQ(r.endBit, c.endBit);
    EXPECT_EQ(r.endRow, c.endRow);
}

// Sets the two corners only, so width and height mean nothing until normaliseRange has run.
Range rangeOf(Corners c) {
    Range r;
    r.startByte = static_cast<std::int16_t>(c.startByte);
    r.startBit = static_cast<std::int16_t>(c.startBit);
    r.startRow = static_cast<std::int16_t>(c.startRow);
    r.endByte = static_cast<std::int16_t>(c.endByte);
    r.endBit = static_cast<std::int16_t>(c.endBit);
    r.endRow = static_cast<std::int16_t>(c.endRow);
    return r;
}

TEST(NormaliseRange, OrdersTheCornersAndCountsTheSecondCornersByteOnlyPastItsFirstPel) {
    struct Case {
        const char* what;
        Corners in;
        int startByte, startRow, widthBytes, height;
    };
    // Width is the byte distance, plus one when the right-hand corner has a bit above 0: bytes 2
    // to 7 give 5 at bit 0 and 6 at bit 1. Height is the plain row difference, so rows 10 to 30
    // give 20. Columns and rows are ordered independently of each other.
    const Case cases[] = {
        {"the whole 1024-pel page of F2", {0, 0, 0, 127, 0, 767}, 0, 0, 127, 767},
        {"second corner at bit 0 leaves its byte out", {2, 5, 10, 7, 0, 30}, 2, 10, 5, 20},
        {"second corner at bit 1 takes its byte in", {2, 5, 10, 7, 1, 30}, 2, 10, 6, 20},
        {"right to left", {7, 1, 10, 2, 5, 30}, 2, 10, 6, 20},
        {"bottom to top", {2, 5, 30, 7, 1, 10}, 2, 10, 6, 20},
        {"both reversed", {7, 1, 30, 2, 5, 10}, 2, 10, 6, 20},
        // One byte column: the corners swap, so the first corner's bit decides.
        {"one column, first corner past its first pel", {4, 3, 0, 4, 0, 5}, 4, 0, 1, 5},
        {"one column, first corner at its first pel", {4, 0, 0, 4, 3, 5}, 4, 0, 0, 5},
        {"one row", {1, 0, 9, 3, 0, 9}, 1, 9, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r = rangeOf(c.in);
        normaliseRange(r);
        EXPECT_EQ(r.startByte, c.startByte);
        EXPECT_EQ(r.startRow, c.startRow);
        EXPECT_EQ(r.rangeWidthBytes, c.widthBytes);
        EXPECT_EQ(r.rangeWidthPels, 8 * c.widthBytes);
        EXPECT_EQ(r.rangeHeight, c.height);
        // The rows must be swapped in place too, not just used to work out the height.
        EXPECT_EQ(r.endRow - r.startRow, c.height);
    }
}

TEST(SelectRange, TwoCornersFromTheWindowAndThePointer) {
    struct Case {
        const char* what;
        int planes;
        int windowRow, windowColumn;
        Corners corners;
    };
    // Pointer from (17, 10) to (33, 28): pels 2 and 4 bytes in, both at bit 1.
    const Case cases[] = {
        {"one plane, window inside the page", 1, 5, 3, {5, 1, 15, 7, 1, 33}},
        {"four planes, window at the top", 4, 0, 0, {2, 1, 40, 4, 1, 112}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench(20, 128);
        // The plane count goes in first, so that computing the limits and placing the window both
        // run with the case's value.
        bench.display().planesInUse = static_cast<std::uint8_t>(c.planes);
        computeScrollLimits(bench.system());
        bench.placeWindow(c.windowRow, c.windowColumn);
        placePointer(bench, 17, 10);
        // Each Enter fixes a corner. In between, PgDn moves 16 lines, Down 2 and each Right 8
        // pels, which takes (17, 10) to (33, 28).
        bench.keys({kEnter, kPgDn, kRight, kDown, kRight, kEnter});
        EXPECT_EQ(selectRange(bench.system()).index, key::kEnter);
        const Range& r = bench.system().pointer.range;
        expectCorners(r, c.corners);
        // The marks keep the pointer in screen pels together with the window's offset, unlike the
        // corners, which are page positions.
        const WindowMark start = r.lastStart;
        const WindowMark end = r.lastEnd;
        EXPECT_EQ(start.pointerX, 17);
        EXPECT_EQ(start.pointerY, 10);
        EXPECT_EQ(end.pointerX, 33);
        EXPECT_EQ(end.pointerY, 28);
        EXPECT_EQ(end.viewOffset, bench.display().viewOffset);
        // normaliseRange works in place, so a copy keeps the selected range as it was. Both cases
        // end at bit 1, giving 7 - 5 + 1 and 4 - 2 + 1 bytes.
        Range normal = r;
        normaliseRange(normal);
        EXPECT_EQ(normal.rangeWidthBytes, 3);
    }
}

TEST(SelectRange, F2AtTheFirstCornerTakesTheWholePage) {
    ViewBench bench;
    bench.keys({kF2});
    // The caller sees Enter although F2 was pressed, so it need not treat the whole page as a
    // separate result.
    EXPECT_EQ(selectRange(bench.system()).index, key::kEnter);
    Range r = bench.system().pointer.range;
    expectCorners(r, {0, 0, 0, 127, 0, 767});
    normaliseRange(r);
    EXPECT_EQ(r.rangeWidthBytes, 127);
    EXPECT_EQ(r.rangeHeight, 767);
}

// The first corner is stored as soon as its Enter is read. Esc before that leaves the earlier
// range untouched; Esc after it leaves the new first corner in place, so callers must go by the
// returned key.
TEST(SelectRange, EscAtEitherCornerReturnsEscAndKeepsTheFirstCornerChosen) {
    ViewBench bench;
    bench.system().pointer.range = rangeOf({9, 2, 40, 11, 0, 50});
    bench.keys({kRight, kEsc});
    EXPECT_EQ(selectRange(bench.system()).index, key::kEsc);
    expectCorners(bench.system().pointer.range, {9, 2, 40, 11, 0, 50});

    // The first half moved the pointer with Right, so it is put back to a known place: pel 16 is
    // byte 2.
    placePointer(bench, 16, 10);
    bench.keys({kEnter, kRight, kEsc});
    EXPECT_EQ(selectRange(bench.system()).index, key::kEsc);
    const Range& r = bench.system().pointer.range;
    EXPECT_EQ(r.startByte, 2);
    EXPECT_EQ(r.startRow, 10);
}

// In the first case the pointer is at (24, 26) when Del is read. Down and Right add 2 rows and 8
// pels to both corners: the first goes from (16, 10) to (24, 12), byte 3, and the second ends at
// (32, 28), byte 4. Home would carry the first corner to (-8, -16), so it is held at 0, 0.
TEST(SelectRange, FloatingCornerKeepsItsDistanceAndStopsAtThePageEdges) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> afterDel;
        Corners corners;
    };
    // First corner at pel 16, row 10; the pointer 8 pels right and 16 rows below it when Del
    // lets the corner float.
    const Case cases[] = {
        {"the corner follows", {kDown, kRight}, {3, 0, 12, 4, 0, 28}},
        {"the corner stops at the left and top edges", {kHome}, {0, 0, 0, 0, 0, 0}},
        {"Del again anchors it", {kDel, kDown, kRight}, {2, 0, 10, 4, 0, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench;
        placePointer(bench, 16, 10);
        bench.keys({kEnter, kPgDn, kRight, kDel});
        // The codes join the queue before selectRange starts, and the closing Enter must come
        // last, since the loop throws when it finds nothing to read.
        for (std::uint16_t code : c.afterDel) bench.keys({code});
        bench.keys({kEnter});
        EXPECT_EQ(selectRange(bench.system()).index, key::kEnter);
        expectCorners(bench.system().pointer.range, c.corners);
    }
}

TEST(SelectRange, F7GoesBackToTheWindowAndPointerOfTheFirstCorner) {
    ViewBench bench;
    bench.placeWindow(50, 5);
    placePointer(bench, 16, 10);
    // Ctrl-End moves both window and pointer away, so F7 has to restore the two together. The last
    // Enter then marks the same spot twice: pel 5 * 8 + 16 = 56 is byte 7 bit 0, and row 50 + 10
    // is 60.
    bench.keys({kEnter, kCtrlEnd, kF7, kEnter});
    EXPECT_EQ(selectRange(bench.system()).index, key::kEnter);
    EXPECT_EQ(bench.windowRow(), 50);
    EXPECT_EQ(bench.windowColumn(), 5);
    EXPECT_EQ(bench.system().pointer.pointerX, 16);
    EXPECT_EQ(bench.system().pointer.pointerY, 10);
    expectCorners(bench.system().pointer.range, {7, 0, 60, 7, 0, 60});
}

TEST(SelectRangeAndSize, F2GoesStraightToTheSizePoint) {
    ViewBench bench;
    placePointer(bench, 16, 10);
    // F2 supplies both corners, so the single Enter ends the size point. The pointer still starts
    // from (16, 10): Right brings it to pel 24, byte 3, and PgDn to row 26.
    bench.keys({kF2, kPgDn, kRight, kEnter});
    EXPECT_EQ(selectRangeAndSize(bench.system()).index, key::kEnter);
    const Range& r = bench.system().pointer.range;
    expectCorners(r, {0, 0, 0, 127, 0, 767});
    EXPECT_EQ(r.size.byte, 3);
    EXPECT_EQ(r.size.bit, 0);
    EXPECT_EQ(r.size.row, 26);
}

// The screen of the bench, plane 0.
std::vector<std::uint8_t> screen(ViewBench& bench) {
    std::vector<std::uint8_t> bytes(80 * 480);
    // The highest index, 38399, still fits the 16-bit offset that planeByte is given.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = bench.planeByte(0, static_cast<std::uint16_t>(i));
    return bytes;
}

// The pels in which two screens differ, as (x, line) pairs in screen order.
std::vector<std::pair<int, int>> changedPels(const std::vector<std::uint8_t>& before,
                                             const std::vector<std::uint8_t>& after) {
    std::vector<std::pair<int, int>> pels;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::uint8_t d = before[i] ^ after[i];
        for (int b = 0; b < 8; ++b) {
            if ((d & (0x80 >> b)) != 0)
                pels.emplace_back(static_cast<int>(i % 80) * 8 + b, static_cast<int>(i / 80));
        }
    }
    return pels;
}

std::vector<std::pair<int, int>> blockPels(int left, int right, int top, int bottom) {
    std::vector<std::pair<int, int>> pels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left * 8; x < right * 8; ++x) pels.emplace_back(x, y);
    }
    return pels;
}

// Here the limits are pels and inclusive, unlike those of blockPels. The single test lists a
// corner pel once, though it lies on two edges.
std::vector<std::pair<int, int>> outlinePels(int left, int right, int top, int bottom) {
    std::vector<std::pair<int, int>> pels;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (y == top || y == bottom || x == left || x == right) pels.emplace_back(x, y);
        }
    }
    return pels;
}

// The block follows the width rule of normaliseRange: pointer x 43 is byte 5 bit 3 and takes that
// byte in, x 40 is bit 0 and leaves it out. Where corner and pointer coincide, one line is still
// drawn.
TEST(RangeHighlight, BlockOrOutlineFromTheCornerToThePointerAndGoneWhenDrawnAgain) {
    struct Case {
        const char* what;
        RangeIndicator indicator;
        bool outlineMode;
        int cornerPel, cornerRow, x, y;
        std::vector<std::pair<int, int>> pels;
    };
    // The window is 5 rows down and 1 byte in, so page pel 27 row 15 is at screen (19, 10).
    const Case cases[] = {
        {"block, pointer past its byte's first pel", RangeIndicator::Box, false, 27, 15, 43, 20,
         blockPels(2, 6, 10, 20)},
        {"block, pointer at its byte's first pel", RangeIndicator::Box, false, 27, 15, 40, 20,
         blockPels(2, 5, 10, 20)},
        {"block, drawn from the lower right", RangeIndicator::Box, false, 51, 25, 19, 10,
         blockPels(2, 6, 10, 20)},
        {"block, one line at least", RangeIndicator::Box, false, 27, 15, 19, 10,
         blockPels(2, 3, 10, 11)},
        {"outline", RangeIndicator::Line, false, 27, 15, 43, 20, outlinePels(19, 43, 10, 20)},
        {"outline, drawn from the lower right", RangeIndicator::Line, false, 51, 25, 19, 10,
         outlinePels(19, 43, 10, 20)},
        {"box mode draws the outline whatever the indicator", RangeIndicator::Box, true, 27, 15, 43,
         20, outlinePels(19, 43, 10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench;
        bench.fillPattern();
        bench.placeWindow(5, 1);
        refreshWindow(bench.system());
        // Taken after the refresh and before any highlight, so that later differences come from
        // the highlight alone.
        const auto picture = screen(bench);
        bench.system().options.rangeIndicator = c.indicator;
        Range& r = bench.system().pointer.range;
        // Only the first corner is given, in page pels; the other end comes from the pointer, in
        // screen pels.
        r = rangeOf({c.cornerPel / 8, c.cornerPel % 8, c.cornerRow, 0, 0, 0});
        placePointer(bench, c.x, c.y);
        // Both hooks are called directly with an empty key event, in place of the loop that would
        // pass them a real one.
        auto hook = c.outlineMode ? outlineHighlightHook : rangeHighlightHook;
        const KeyEvent key{};
        hook(bench.system(), key);
        EXPECT_EQ(changedPels(picture, screen(bench)), c.pels);
        // The next key takes the highlight off before it draws it again.
        hook(bench.system(), key);
        EXPECT_EQ(changedPels(picture, screen(bench)), c.pels);
        // One removal after two draws must restore the picture exactly, which shows that the
        // second draw left nothing of the first behind.
        removeHighlight(bench.system());
        EXPECT_TRUE(changedPels(picture, screen(bench)).empty());
    }
}

}  // namespace
}  // namespace talven
