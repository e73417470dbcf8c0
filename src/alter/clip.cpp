#include "alter/clip.h"

#include <algorithm>
#include <cstring>

#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "draw/range.h"

namespace talven {

namespace {

// Clears `count` bytes from byte `column` of each row from `first` to `last` - 1. A run of
// whole rows is contiguous inside a band, so whole rows go band by band.
void clearRows(PageStore& page, int first, int last, int column, int count) {
    if (first >= last || count <= 0) return;
    const int rowBytes = page.rowBytes();
    const int rowsPerBand = page.rowsPerBand();
    int row = first;
    while (row < last) {
        const int band = row / rowsPerBand;
        const int bandEnd = std::min(last, (band + 1) * rowsPerBand);
        page.primaryBand = static_cast<std::int16_t>(band);
        std::uint8_t* bytes =
            page.mapPrimary() + static_cast<std::ptrdiff_t>(row % rowsPerBand) * rowBytes;
        if (column == 0 && count == rowBytes) {
            std::memset(
                bytes, 0,
                static_cast<std::size_t>(bandEnd - row) * static_cast<std::size_t>(rowBytes));
        } else {
            for (int r = row; r < bandEnd; ++r, bytes += rowBytes)
                std::memset(bytes + column, 0, static_cast<std::size_t>(count));
        }
        row = bandEnd;
    }
}

}  // namespace

void clipRange(System& system) {
    Range& r = system.pointer.range;
    normaliseRange(r);
    if (r.rangeWidthBytes <= 0 || r.rangeHeight <= 0) {
        blop(system);
        refreshWindow(system);
        return;
    }
    PageStore& page = system.page;
    const int rowBytes = page.rowBytes();
    const int pageRows = page.pageRows;
    // Corners from outside a selection are kept on the page.
    const int left = std::clamp<int>(r.startByte, 0, rowBytes);
    const int right = std::clamp<int>(r.endByte, 0, rowBytes);
    const int top = std::clamp<int>(r.startRow, 0, pageRows);
    const int bottom = std::clamp<int>(r.endRow, 0, pageRows);
    // With both corners in one byte column there is nothing left and right of the range to
    // clear that would not take the range's own byte: CLIP leaves such a range alone.
    if (left < right && top < bottom) {
        clearRows(page, 0, top, 0, rowBytes);
        // The page's last row is never cleared.
        clearRows(page, bottom, pageRows - 1, 0, rowBytes);
        clearRows(page, top, bottom, 0, left);
        // The second corner's byte goes too, whatever its bit.
        clearRows(page, top, bottom, right, rowBytes - right);
    }
    refreshWindow(system);
}

AlterEnd alterClip(System& system) {
    const KeyEvent key = selectRange(system);
    if (key.index == key::kEsc) return AlterEnd::Escaped;
    if (key.index != key::kEnter) return AlterEnd::Done;
    progressReset(system);
    clipRange(system);
    return AlterEnd::Done;
}

}  // namespace talven
