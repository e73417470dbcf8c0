// The placement of COPY, OVERLAY and INLAY. After the range is chosen, the pointer goes back
// to its upper-left corner and the range outline turns into a moving outline: its lower-right
// corner floats at the range's size from the pointer, so that the outline keeps that size and
// follows the pointer, which holds its upper-left corner. The floating corner stops at the
// page's edges, which cuts a destination pushed partly off the page; with the pointer beyond
// the page's end the destination has a negative size and nothing is laid down. Del switches
// between moving and stretching as in every range selection, so the outline can also be
// resized; the destination is what the outline shows. COPY then takes the copy just placed as its
// new source and offers the next place, until Esc.

#include "alter/copy_ops.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "draw/pointer.h"
#include "draw/range.h"

namespace talven {

namespace {

constexpr char kLowerRightPrompt[] =
    "Move the pointer to the lower right corner\n"
    "  and press ENTER. Press Esc to Escape.\n"
    "  (press Alt-C to clear this message)";

constexpr int kRowsPerTick = 16;

// Combines one row. Rows of the source and the destination are disjoint unless they are the
// same row; then the bytes are visited right to left when the destination lies to the right.
void combineRow(std::uint8_t* dest, const std::uint8_t* source, int width, CombineMode mode,
                bool backward) {
    const auto n = static_cast<std::size_t>(width);
    if (mode == CombineMode::Copy) {
        std::memmove(dest, source, n);
        return;
    }
    const bool overlap = dest < source + n && source < dest + n;
    if (overlap && backward) {
        for (std::size_t k = n; k-- > 0;) {
            dest[k] = static_cast<std::uint8_t>(mode == CombineMode::Overlay ? dest[k] | source[k]
                                                                             : dest[k] ^ source[k]);
        }
    } else if (overlap) {
        for (std::size_t k = 0; k < n; ++k) {
            dest[k] = static_cast<std::uint8_t>(mode == CombineMode::Overlay ? dest[k] | source[k]
                                                                             : dest[k] ^ source[k]);
        }
    } else if (mode == CombineMode::Overlay) {
        for (std::size_t k = 0; k < n; ++k) dest[k] |= source[k];
    } else {
        for (std::size_t k = 0; k < n; ++k) dest[k] ^= source[k];
    }
}

// Row `row` of the page through one of the page store's cursors, mapping its band only when
// the row lies in another band than the cursor's last.
class RowMapper {
public:
    RowMapper(PageStore& page, bool primary) : page_(page), primary_(primary) {}

    std::uint8_t* row(int row, int column) {
        const int rowsPerBand = page_.rowsPerBand();
        const auto band = static_cast<std::int16_t>(row / rowsPerBand);
        if (base_ == nullptr || band != band_) {
            band_ = band;
            if (primary_) {
                page_.primaryBand = band;
                base_ = page_.mapPrimary();
            } else {
                page_.secondaryBand = band;
                base_ = page_.mapSecondary();
            }
        }
        return base_ + static_cast<std::ptrdiff_t>(row % rowsPerBand) * page_.rowBytes() + column;
    }

private:
    PageStore& page_;
    bool primary_;
    std::uint8_t* base_ = nullptr;
    std::int16_t band_ = 0;
};

// Ends the moving outline whichever way the placement ends.
struct MovingOutline {
    explicit MovingOutline(Range& r) : range(r) {
        range.floating = true;
        range.floatKeepsDistance = true;
    }
    ~MovingOutline() {
        range.floating = false;
        range.floatKeepsDistance = false;
    }
    MovingOutline(const MovingOutline&) = delete;
    MovingOutline& operator=(const MovingOutline&) = delete;
    Range& range;
};

int windowTopRow(System& system) {
    const DisplayState& d = system.display;
    return d.viewBand * system.page.rowsPerBand() + d.viewOffset / system.page.rowBytes();
}
int windowLeftColumn(System& system) {
    return system.display.viewOffset % system.page.rowBytes();
}

bool pointerOn(System& system, int byte, int screenRow) {
    const int x = (byte - windowLeftColumn(system)) * 8;
    const int y = screenRow - windowTopRow(system);
    if (x < 0 || x >= system.display.lineBytes * 8 || y < 0 || y >= system.display.screenLines())
        return false;
    system.pointer.pointerX = static_cast<std::int16_t>(x);
    system.pointer.pointerY = static_cast<std::int16_t>(y);
    return true;
}

// Puts the pointer on the first pel of `byte` in `screenRow`. When the window does not show
// that place, it goes back to where it was when the range's first corner was anchored; when
// that does not show it either, the pointer stops at the nearest screen edge.
void pointAt(System& system, int byte, int screenRow) {
    if (pointerOn(system, byte, screenRow)) return;
    const WindowMark& mark = system.pointer.range.lastStart;
    system.display.viewBand = mark.viewBand;
    system.display.viewOffset = mark.viewOffset;
    if (pointerOn(system, byte, screenRow)) return;
    const int x = (byte - windowLeftColumn(system)) * 8;
    const int y = screenRow - windowTopRow(system);
    system.pointer.pointerX =
        static_cast<std::int16_t>(std::clamp(x, 0, system.display.lineBytes * 8 - 1));
    system.pointer.pointerY =
        static_cast<std::int16_t>(std::clamp(y, 0, system.display.screenLines() - 1));
}

// Step 3 of the choice: the moving outline, the size of `source`. Returns the destination,
// or nothing when the placement ended with anything but Enter.
std::optional<CopyRect> chooseDestination(System& system, const CopyRect& source) {
    Range& r = system.pointer.range;
    // The pointer works in screen rows; with several colour planes each stands for as many
    // page rows, as in the range selection.
    const int planes = std::max<int>(system.display.planesInUse, 1);
    pointAt(system, source.left, source.top / planes);
    refreshUnderPointer(system);
    showPointerPrompt(system, kLowerRightPrompt);

    const PagePoint at = pointerPagePosition(system);
    r.startByte = static_cast<std::int16_t>(at.byte + source.width);
    r.startBit = 0;
    r.startRow = static_cast<std::int16_t>(at.row + source.height / planes);
    r.floatPels = -8 * source.width;
    r.floatRows = -(source.height / planes);
    KeyEvent key;
    PagePoint end;
    bool moving = true;
    {
        MovingOutline outline(r);
        // The floating corner takes its place (and its page-edge stops) at once.
        pointerPagePosition(system);
        key = pointerLoop(system, PointerMode::Range);
        refreshUnderPointer(system);
        end = pointerPagePosition(system);
        moving = r.floating;
    }
    if (key.index != key::kEnter) return std::nullopt;

    // A moving outline has the pointer at its upper-left corner; only a stretched one can have
    // its corners the other way round, and they are put in order. The size counts whole
    // bytes and rows from the upper-left corner to the other one, which the page's edges
    // stop: a pointer beyond the page's end thus gives a negative size.
    int left = end.byte;
    int right = r.startByte;
    int top = end.row;
    int bottom = r.startRow;
    if (!moving) {
        if (right < left) std::swap(left, right);
        if (bottom < top) std::swap(top, bottom);
        bottom = std::min(bottom, std::max<int>(system.page.pageRows / planes - 1, 0));
    }
    return CopyRect{left, top * planes, right - left, (bottom - top) * planes};
}

AlterEnd placeRange(System& system, CombineMode mode) {
    const KeyEvent key = selectRange(system);
    if (key.index == key::kEsc) return AlterEnd::Escaped;
    if (key.index != key::kEnter) return AlterEnd::Done;
    Range& r = system.pointer.range;
    normaliseRange(r);
    CopyRect source{r.startByte, r.startRow, r.rangeWidthBytes, r.rangeHeight};
    for (;;) {
        const std::optional<CopyRect> destination = chooseDestination(system, source);
        if (!destination) return AlterEnd::Done;
        const bool laid = layDown(system, mode, source, *destination);
        if (mode != CombineMode::Copy) return AlterEnd::Done;
        // The copy just placed is the next source; after the three blips the old one stays.
        if (laid) source = *destination;
    }
}

}  // namespace

bool layDown(System& system, CombineMode mode, const CopyRect& source,
             const CopyRect& destination) {
    if (destination.width < 0 || destination.height < 0) {
        blip(system);
        blip(system);
        blip(system);
        return false;
    }
    progressReset(system);
    PageStore& page = system.page;
    const int rowBytes = page.rowBytes();
    const int pageRows = page.pageRows;
    // Kept to the page on both sides, source and destination cut alike: a row past the page's
    // end would land in the page store's spare band, which is a band of the page itself.
    CopyRect from = source;
    CopyRect to = destination;
    int width = to.width;
    int rows = std::max(to.height, 1);
    const int cutTop = std::max({0, -from.top, -to.top});
    const int cutLeft = std::max({0, -from.left, -to.left});
    from.top += cutTop;
    to.top += cutTop;
    from.left += cutLeft;
    to.left += cutLeft;
    rows = std::min({rows - cutTop, pageRows - from.top, pageRows - to.top});
    width = std::min({width - cutLeft, rowBytes - from.left, rowBytes - to.left});
    if (width > 0 && rows > 0) {
        // Backward (bottom row first, right to left) when the destination lies below the
        // source, or in the same rows to its right.
        const bool backward = to.top > from.top || (to.top == from.top && to.left > from.left);
        RowMapper destRows(page, true);
        RowMapper sourceRows(page, false);
        for (int i = 0; i < rows; ++i) {
            const int r = backward ? rows - 1 - i : i;
            combineRow(destRows.row(to.top + r, to.left), sourceRows.row(from.top + r, from.left),
                       width, mode, backward);
            if ((i + 1) % kRowsPerTick == 0) progressTick(system);
        }
    }
    refreshWindow(system);
    return true;
}

AlterEnd alterCopy(System& system) {
    return placeRange(system, CombineMode::Copy);
}
AlterEnd alterOverlay(System& system) {
    return placeRange(system, CombineMode::Overlay);
}
AlterEnd alterInlay(System& system) {
    return placeRange(system, CombineMode::Inlay);
}

}  // namespace talven
