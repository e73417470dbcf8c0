/*
 * Cuts the transfer window to the page, clamping the corner first because the room left for the
 * size is measured from it.
 */
#include "draw/window_area.h"

#include <algorithm>

#include "codecs/contract/transfer_window.h"
#include "core/system.h"

namespace talven {

WindowArea transferWindowArea(const System& system) {
    const TransferWindow& w = system.codec.window;
    const std::int32_t rowBytes = system.page.rowBytes();
    // A negative row count would give std::clamp below an upper bound under its lower one, which
    // is undefined.
    const std::int32_t pageRows = std::max<std::int32_t>(system.page.pageRows, 0);
    WindowArea area;
    area.leftByte = std::clamp<std::int32_t>(w.leftByte, 0, rowBytes);
    area.topRow = std::clamp<std::int32_t>(w.topRow, 0, pageRows);
    // With 80-byte rows, a window 10 wide at byte 75 keeps 5; at byte 80 it is empty.
    area.widthBytes = std::min<std::int32_t>(windowWidthBytes(w), rowBytes - area.leftByte);
    area.heightRows = std::min<std::int32_t>(windowHeightRows(w), pageRows - area.topRow);
    return area;
}

}  // namespace talven
