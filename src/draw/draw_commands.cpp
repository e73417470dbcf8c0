// The drawing commands change the page only when a shape is accepted (POINT at every move);
// until then the shape is a rubber band on the screen, drawn by exclusive-or and taken off
// before it is drawn anew. The rubber band takes the place of the range highlight in the
// pointer state: its two points are kept in the highlight's rectangle, in window coordinates,
// and the pointer loop forgets it at every redraw just as it forgets the highlight.

#include "draw/draw_commands.h"

#include <cstdint>

#include "core/system.h"
#include "display/refresh.h"
#include "draw/ellipse_walk.h"
#include "draw/line_walk.h"
#include "draw/pointer.h"
#include "draw/range.h"

namespace talven {

namespace {

constexpr char kStartPrompt[] =
    "Move the pointer to the starting position\n"
    "  and press ENTER. Press Esc to Escape.\n"
    "  (press Alt-C to clear this message)";
constexpr char kEndPrompt[] =
    "Move the pointer to the ending position\n"
    "  and press ENTER. Press Esc to Escape.\n"
    "  (press Alt-C to clear this message)";
constexpr char kCentrePrompt[] =
    "Move the pointer to the center of ellipse\n"
    " and press ENTER. Press Esc to Escape.\n"
    "  (press Alt-C to clear this message)";
constexpr char kSizePrompt[] =
    " Move the pointer to size the ellipse\n"
    "and press ENTER. Press Esc to Escape.\n"
    " (press Alt-C to clear this message)";
constexpr char kEtchPrompt[] =
    " Move the pointer to the start of a line\n"
    " Press enter to start drawing. Press\n"
    " Enter again to stop. Press Esc to Quit\n"
    " (press Alt-C to clear this message)";

PagePoint anchorOf(const System& system) {
    const Range& r = system.pointer.range;
    return {r.startByte, r.startBit, r.startRow};
}

void setAnchor(System& system, const PagePoint& p) {
    Range& r = system.pointer.range;
    r.startByte = p.byte;
    r.startBit = p.bit;
    r.startRow = p.row;
}

// The window parts of `lastStart` and `lastEnd`; the pointer parts stay.
void markWindow(System& system, WindowMark& mark) {
    mark.viewBand = system.display.viewBand;
    mark.viewOffset = system.display.viewOffset;
}

enum class BandShape : std::uint8_t { Line, Ellipse };

// Draws (or, drawn a second time, removes) the rubber band kept in the pointer state: a line
// from (left, top) to (right, bottom), or an ellipse around (left, top) with the half axes
// (right, bottom).
void flipBand(System& system, BandShape shape) {
    const ScreenRect& band = system.pointer.highlight;
    if (shape == BandShape::Line) {
        screenLine(system, {band.left, band.top}, {band.right, band.bottom});
    } else {
        screenEllipse(system, {band.left, band.top}, {band.right, band.bottom});
    }
}

void removeBand(System& system, BandShape shape) {
    PointerState& p = system.pointer;
    if (!p.highlightDrawn) return;
    flipBand(system, shape);
    p.highlightDrawn = false;
}

void showBand(System& system, BandShape shape, ScreenRect band) {
    PointerState& p = system.pointer;
    p.highlight = band;
    p.highlightOutline = false;
    flipBand(system, shape);
    p.highlightDrawn = true;
}

// The line band from the pointer (B) to the anchor (A), the pels the page line of the same two
// points would take.
void showLineBand(System& system, const PagePoint& pointer, const PagePoint& anchor) {
    const WalkPoint b = windowPoint(system, pointer);
    const WalkPoint a = windowPoint(system, anchor);
    showBand(system, BandShape::Line, {b.pel, b.row, a.pel, a.row});
}

// Step 1 of every command here: the prompt and the first point. False after Esc.
bool firstPoint(System& system, const char* prompt) {
    refreshWindow(system);
    showPointerPrompt(system, prompt);
    if (selectPoint(system).index == key::kEsc) {
        refreshUnderPointer(system);
        return false;
    }
    return true;
}

// The second point, chosen in `mode` after `prompt` (none when null); the key that ended it.
KeyEvent secondPoint(System& system, const char* prompt, PointerMode mode) {
    refreshUnderPointer(system);
    if (prompt != nullptr) showPointerPrompt(system, prompt);
    const KeyEvent key = pointerLoop(system, mode);
    refreshUnderPointer(system);
    return key;
}

}  // namespace

bool rubberLineHook(System& system, const KeyEvent&) {
    removeBand(system, BandShape::Line);
    const PagePoint pointer = pointerPagePosition(system);
    showLineBand(system, pointer, anchorOf(system));
    return false;
}

bool rubberEllipseHook(System& system, const KeyEvent&) {
    removeBand(system, BandShape::Ellipse);
    const PagePoint pointer = pointerPagePosition(system);
    const PagePoint centre = anchorOf(system);
    const WalkPoint c = windowPoint(system, centre);
    const EllipseAxes axes = ellipseAxes(centre, pointer);
    showBand(system, BandShape::Ellipse, {c.pel, c.row, axes.a, axes.b});
    return false;
}

bool etchHook(System& system, const KeyEvent&) {
    removeBand(system, BandShape::Line);
    const PagePoint pointer = pointerPagePosition(system);
    const PagePoint anchor = anchorOf(system);
    showLineBand(system, pointer, anchor);
    drawLine(system, anchor, pointer, LineProgress::Silent);
    setAnchor(system, pointer);
    return false;
}

void drawLineCommand(System& system) {
    if (!firstPoint(system, kStartPrompt)) return;
    Range& r = system.pointer.range;
    for (;;) {
        const KeyEvent key = secondPoint(system, kEndPrompt, PointerMode::RubberLine);
        if (key.index == key::kEsc) return;
        const PagePoint pointer = pointerPagePosition(system);
        drawLine(system, anchorOf(system), pointer);
        // The next segment starts where this one ended.
        setAnchor(system, pointer);
        markWindow(system, r.lastStart);
        markWindow(system, r.lastEnd);
    }
}

void drawBoxCommand(System& system) {
    if (!firstPoint(system, kStartPrompt)) return;
    const KeyEvent key = secondPoint(system, kEndPrompt, PointerMode::BoxOutline);
    if (key.index == key::kEsc) return;
    const PagePoint pointer = pointerPagePosition(system);
    const PagePoint anchor = anchorOf(system);
    const PagePoint anchorColumnCorner{anchor.byte, anchor.bit, pointer.row};
    const PagePoint anchorRowCorner{pointer.byte, pointer.bit, anchor.row};
    // Each edge is walked from its second point to its first: the pointer's corner is laid by
    // two edges, the anchor's by none.
    drawLine(system, anchorColumnCorner, pointer);
    drawLine(system, anchorRowCorner, pointer);
    drawLine(system, anchor, anchorRowCorner);
    drawLine(system, anchor, anchorColumnCorner);
    refreshUnderPointer(system);
    setAnchor(system, pointer);
    markWindow(system, system.pointer.range.lastEnd);
}

void drawEllipseCommand(System& system) {
    if (!firstPoint(system, kCentrePrompt)) return;
    const KeyEvent key = secondPoint(system, kSizePrompt, PointerMode::Ellipse);
    if (key.index == key::kEsc) return;
    drawEllipse(system, anchorOf(system), pointerPagePosition(system));
    refreshUnderPointer(system);
}

void drawPointCommand(System& system) {
    for (;;) {
        if (!firstPoint(system, kEtchPrompt)) return;
        for (;;) {
            const KeyEvent key = secondPoint(system, nullptr, PointerMode::Dots);
            if (key.index == key::kEsc) return;
            if (key.index == key::kEnter) break;  // a new start point
        }
    }
}

}  // namespace talven
