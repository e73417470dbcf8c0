#pragma once
// The pointer, its hand images and the range being selected. The pointer lives in screen
// coordinates over the page window; the range in page coordinates. Both persist between
// commands.

#include <array>
#include <cstdint>

namespace talven {

// What `pointerLoop` does with the keys it hands on: each mode has its hooks (pointer.cpp).
enum class PointerMode : std::uint8_t {
    Point = 0,       // a single point: no hook
    Range = 1,       // second range corner: the highlight the range indicator asks for
    BoxOutline = 2,  // DRAW BOX second corner: always the outline
    RubberLine = 3,  // DRAW LINE: rubber-band line from the anchor
    Type = 4,        // TYPE: each key types its character at the pointer
    FatBits = 5,     // FAT BITS: sets or clears the pel under the pointer
    Ellipse = 6,     // DRAW ELLIPSE: rubber-band ellipse
    SoftFont = 7,    // HP soft font typing: an outline that follows the pointer
    Dots = 8,        // DRAW POINT: draws from the anchor to the pointer
};

// Where the page window and the pointer were when a corner was chosen.
struct WindowMark {
    std::int16_t viewBand = 0;
    std::uint16_t viewOffset = 0;
    std::int16_t pointerX = 0;
    std::int16_t pointerY = 0;
};

// A place in the page: byte column, pel in it (0 is the leftmost) and row.
struct PagePoint {
    std::int16_t byte = 0;
    std::int16_t bit = 0;
    std::int16_t row = 0;

    std::int32_t pel() const { return std::int32_t{byte} * 8 + bit; }
};

struct Range {
    // The first (anchored) corner and the second one, in page coordinates.
    std::int16_t startByte = 0;
    std::int16_t startBit = 0;
    std::int16_t startRow = 0;
    std::int16_t endByte = 0;
    std::int16_t endBit = 0;
    std::int16_t endRow = 0;
    WindowMark lastStart;
    WindowMark lastEnd;
    // The distance from the first corner to the pointer while the second corner is chosen.
    std::int32_t floatPels = 0;
    std::int32_t floatRows = 0;
    bool floating = false;  // Del: the first corner moves with the pointer
    // The moving outline of COPY, OVERLAY and INLAY: while the corner floats its distance
    // from the pointer is kept as it was set, so that an outline pushed against the page's
    // edge takes its size back when it moves away again.
    bool floatKeepsDistance = false;
    // The third point of a range-and-size selection.
    PagePoint size;
    // What normaliseRange derives.
    std::int16_t rangeWidthBytes = 0;
    std::int16_t rangeWidthPels = 0;
    std::int16_t rangeHeight = 0;
};

// A rectangle of screen bytes and lines, or of screen pels and lines, as last drawn.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
};

struct PointerState {
    // Screen position of the pointer's tip: pels 0 … maxX, lines 0 … maxY.
    std::int16_t pointerX = 128;
    std::int16_t pointerY = 80;
    // The image last drawn (by exclusive-or) and where: drawing it again there removes it.
    // Whether it is still on the screen is the display state's pointer-drawn flag, which
    // every refresh clears.
    std::uint8_t drawnImage = 0;
    int drawnLeft = 0;
    int drawnTop = 0;
    // The range highlight on the screen: its shape, and whether it is the outline.
    bool highlightDrawn = false;
    bool highlightOutline = false;
    ScreenRect highlight;
    bool showCoordinates = false;  // Alt-I
    Range range;
};

}  // namespace talven
