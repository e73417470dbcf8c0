// The range highlight is drawn by exclusive-or and remembered, so that the next key can take
// it off again before drawing it anew; a refresh paints over it and the pointer loop then
// forgets it.

#include "draw/range.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/system.h"
#include "display/refresh.h"
#include "draw/pointer.h"
#include "draw/screen_marks.h"

namespace talven {

namespace {

// Turns pointer keys into a page range: one corner, then the opposite one, and in one variant a
// third point that gives a size. The selections run each step through pointerLoop and gather the
// results in the shared system.pointer.range. While a second corner or size is chosen, the hooks
// redraw the highlight from the stored first corner to the pointer. The selections do not call
// normaliseRange, so the corners may still be in reverse order when they return.
constexpr char kUpperLeftPrompt[] =
    "Move the pointer to the upper left corner\n"
    "  and press ENTER. Press Esc to Escape.\n"
    "  (press Alt-C to clear this message)";
constexpr char kLowerRightPrompt[] =
    "Move the pointer to the lower right corner\n"
    "  and press ENTER. Press Esc to Escape.\n"
    "  (press Alt-C to clear this message)";
constexpr char kSizePrompt[] =
    "Move the pointer to the range size\n"
    "and press ENTER. Press Esc to Escape.\n"
    "(press Alt-C to clear this message)";

KeyEvent enterKey() {
    KeyEvent e;
    e.code = keycode::kEnter;
    e.index = key::kEnter;
    e.step = 1;
    return e;
}

WindowMark markHere(const System& system) {
    return {system.display.viewBand, system.display.viewOffset, system.pointer.pointerX,
            system.pointer.pointerY};
}

// F2 at the first corner: the whole page, whose last byte column and last row stay outside
// the range once it is normalised.
void wholePage(System& system) {
    // The lastStart and lastEnd marks are left alone, so F7 and F8 still go to the corners last
    // picked by pointer.
    Range& r = system.pointer.range;
    r.startByte = 0;
    r.startBit = 0;
    r.startRow = 0;
    r.endByte = static_cast<std::int16_t>(system.page.rowBytes() - 1);
    r.endBit = 0;
    r.endRow = static_cast<std::int16_t>(system.page.pageRows - 1);
}

void setSecondCorner(System& system) {
    Range& r = system.pointer.range;
    // While the first corner floats, this call also moves it, so both corners are settled here
    // together.
    const PagePoint at = pointerPagePosition(system);
    r.endByte = at.byte;
    r.endBit = at.bit;
    r.endRow = at.row;
    r.lastEnd = markHere(system);
}

// Flipping the same shape a second time restores the screen, so drawing and removing share this
// code. A one-line outline gets a single run and a one-pel-wide one a single side, since a pel
// flipped twice would go dark.
void drawShape(System& system, const ScreenRect& rect, bool outline) {
    ScreenXor screen(system);
    if (!outline) {
        for (int line = rect.top; line < rect.bottom; ++line) {
            for (int column = rect.left; column < rect.right; ++column)
                screen.flipByte(line, column, 0xFF);
        }
        return;
    }
    // Every pel of the outline once, so that the corners stay lit.
    const int lastLine = rect.bottom - 1;
    const int lastPel = rect.right - 1;
    screen.flipRun(rect.left, rect.right, rect.top);
    if (lastLine > rect.top) screen.flipRun(rect.left, rect.right, lastLine);
    for (int line = rect.top + 1; line < lastLine; ++line) {
        screen.flipPel(rect.left, line);
        if (lastPel > rect.left) screen.flipPel(lastPel, line);
    }
}

// The highlight from the first corner to the pointer, in window coordinates and clipped to
// the window: bytes and lines for the block, pels and lines for the outline.
void drawHighlight(System& system, bool outline) {
    // The old shape must go before its rectangle is overwritten below. The hand may be on the
    // screen meanwhile: exclusive-or gives the same result in either order.
    removeHighlight(system);
    const PagePoint at = pointerPagePosition(system);
    const Range& r = system.pointer.range;
    const DisplayState& d = system.display;
    PointerState& p = system.pointer;
    const int rowBytes = system.page.rowBytes();
    // The view offset counts bytes within the band: with 80-byte rows, 805 is 10 rows down and 5
    // bytes in.
    const int topRow = d.viewBand * system.page.rowsPerBand() + d.viewOffset / rowBytes;
    const int leftColumn = d.viewOffset % rowBytes;

    ScreenRect rect;
    const int rowLow = std::min<int>(r.startRow, at.row);
    const int rowHigh = std::max<int>(r.startRow, at.row);
    if (outline) {
        const int cornerPel = r.startByte * 8 + r.startBit;
        rect.left = std::min<int>(cornerPel, at.pel()) - leftColumn * 8;
        rect.right = std::max<int>(cornerPel, at.pel()) + 1 - leftColumn * 8;
        rect.top = rowLow - topRow;
        rect.bottom = rowHigh + 1 - topRow;
    } else {
        const int low = std::min<int>(r.startByte, at.byte);
        const int high = std::max<int>(r.startByte, at.byte);
        // The block's far byte counts only when its corner lies past that byte's first pel, as in
        // normaliseRange. Bytes 4 (bit 0) to 10 (bit 3) light seven columns, 4 to 10; with bit 0
        // at byte 10, six.
        const bool bitAtHigh =
            (r.startByte == high && r.startBit != 0) || (at.byte == high && at.bit != 0);
        rect.left = low - leftColumn;
        rect.right = std::max(high + (bitAtHigh ? 1 : 0), low + 1) - leftColumn;
        rect.top = rowLow - topRow;
        rect.bottom = std::max(rowHigh, rowLow + 1) - topRow;
    }
    const int width = outline ? d.lineBytes * 8 : d.lineBytes;
    rect.left = std::max(rect.left, 0);
    rect.right = std::min(rect.right, width);
    rect.top = std::max(rect.top, 0);
    rect.bottom = std::min(rect.bottom, d.screenLines());
    // A range wholly outside the window leaves highlightDrawn false, as removeHighlight set it, so
    // the next key has nothing to take off.
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;

    drawShape(system, rect, outline);
    p.highlight = rect;
    p.highlightOutline = outline;
    p.highlightDrawn = true;
}

}  // namespace

// Orders the corners and derives the size, with the end row exclusive. From byte 10 bit 3, row 50,
// to byte 4 bit 0, row 20, the corners swap: 10 - 4 + 1 gives 7 bytes, 56 pels, and the height is
// 30. Bits travel with their bytes, rows swap on their own, and equal rows give height 0.
void normaliseRange(Range& range) {
    if (range.endByte <= range.startByte) {
        std::swap(range.startByte, range.endByte);
        std::swap(range.startBit, range.endBit);
    }
    range.rangeWidthBytes =
        static_cast<std::int16_t>(range.endByte - range.startByte + (range.endBit != 0 ? 1 : 0));
    range.rangeWidthPels = static_cast<std::int16_t>(8 * range.rangeWidthBytes);
    if (range.endRow <= range.startRow) std::swap(range.startRow, range.endRow);
    range.rangeHeight = static_cast<std::int16_t>(range.endRow - range.startRow);
}

KeyEvent selectPoint(System& system) {
    Range& r = system.pointer.range;
    // Delete may have left the corner floating in an earlier selection; pointerPagePosition would
    // then drag the old corner along.
    r.floating = false;
    const KeyEvent key = pointerLoop(system, PointerMode::Point);
    if (key.index == key::kEsc) return key;
    const PagePoint at = pointerPagePosition(system);
    if (key.index == key::kF2) return key;
    r.startByte = at.byte;
    r.startBit = at.bit;
    r.startRow = at.row;
    r.lastStart = markHere(system);
    // The position call above measured these distances from the old corner; the pointer now stands
    // on the new one.
    r.floatPels = 0;
    r.floatRows = 0;
    return enterKey();
}

namespace {

// The upper left corner, asked for on a window drawn afresh; Esc leaves no prompt behind.
KeyEvent firstCorner(System& system) {
    refreshWindow(system);
    showPointerPrompt(system, kUpperLeftPrompt);
    const KeyEvent key = selectPoint(system);
    if (key.index == key::kEsc) refreshUnderPointer(system);
    return key;
}

// The lower right corner: the range follows the pointer until the key that ends the loop.
KeyEvent secondCorner(System& system) {
    refreshUnderPointer(system);
    showPointerPrompt(system, kLowerRightPrompt);
    const KeyEvent key = pointerLoop(system, PointerMode::Range);
    refreshUnderPointer(system);
    // The corner is stored even after Esc, so callers must test the returned key before using the
    // range. F2 here ends the loop just as Enter does, with the corner at the pointer.
    setSecondCorner(system);
    return key;
}

}  // namespace

KeyEvent selectRange(System& system) {
    Range& r = system.pointer.range;
    KeyEvent key = firstCorner(system);
    if (key.index == key::kEsc) return key;
    if (key.index == key::kF2) {
        wholePage(system);
        refreshUnderPointer(system);
        return enterKey();
    }
    key = secondCorner(system);
    const int planes = system.display.planesInUse;
    // Picked rows are multiplied by the planes in use: with 4 planes, rows 20 to 50 become 80 to
    // 200. The whole-page choice has returned before this step.
    r.startRow = static_cast<std::int16_t>(r.startRow * planes);
    r.endRow = static_cast<std::int16_t>(r.endRow * planes);
    return key;
}

KeyEvent selectRangeAndSize(System& system) {
    KeyEvent key = firstCorner(system);
    if (key.index == key::kEsc) return key;
    if (key.index == key::kF2) {
        wholePage(system);
    } else {
        key = secondCorner(system);
        if (key.index == key::kEsc) return key;
    }
    refreshUnderPointer(system);
    showPointerPrompt(system, kSizePrompt);
    // The first corner stays the anchor, so the highlight now stretches from it to the size point,
    // while the second corner keeps its stored value.
    key = pointerLoop(system, PointerMode::Range);
    refreshUnderPointer(system);
    system.pointer.range.size = pointerPagePosition(system);
    return key;
}

// Returning false keeps the loop running. The highlight first appears after a key that reaches the
// hook, not when the loop starts.
bool rangeHighlightHook(System& system, const KeyEvent&) {
    drawHighlight(system, system.options.rangeIndicator == RangeIndicator::Line);
    return false;
}

bool outlineHighlightHook(System& system, const KeyEvent&) {
    drawHighlight(system, true);
    return false;
}

void removeHighlight(System& system) {
    PointerState& p = system.pointer;
    // After a refresh the shape is already gone, and flipping it again would draw it instead of
    // removing it.
    if (!p.highlightDrawn) return;
    drawShape(system, p.highlight, p.highlightOutline);
    p.highlightDrawn = false;
}

}  // namespace talven
