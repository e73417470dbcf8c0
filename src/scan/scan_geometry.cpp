/*
 * Turns the stored scan range into the state a transfer works from, and ends the command with a
 * panel when that cannot be done. prepareScanGeometry overwrites the shared current range, derives
 * the line and page size from it and the resolution, then fills the codec's window and file
 * fields. It has to run before any line is placed.
 */
#include "scan/scan_geometry.h"

#include <algorithm>

#include "codecs/contract/transfer_window.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "draw/range.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr char kNoRangeText[] =
    "You must specify a range and starting\nposition before you can scan or print.\n"
    "     PRESS ANY KEY TO CONTINUE";

constexpr int kPanelX = 64;
constexpr int kPanelY = 32;

}  // namespace

void scanPanel(System& system, std::string_view text) {
    setTextCursor(system, kPanelX, kPanelY, kPanelX);
    showBox(system, text);
    readKey(system);
    blip(system);
    refreshWindow(system);
    system.text.leftMargin = 0;
    endCommand();
}

ScanGeometry prepareScanGeometry(System& system) {
    const ScanState& scan = system.scan;
    Range& r = system.pointer.range;
    r.startByte = scan.leftByte;
    r.startBit = 0;
    r.startRow = scan.topRow;
    r.endByte = scan.rightByte;
    r.endBit = 0;
    r.endRow = scan.bottomRow;
    // Both bit positions are 0, so equal bytes mean no width at all. scanPanel does not return, so
    // nothing below sees an empty range.
    if (r.startByte == r.endByte || r.startRow == r.endRow) scanPanel(system, kNoRangeText);
    normaliseRange(r);

    const std::size_t resolution = (scan.scanResolution >> 4) & 3;
    ScanGeometry g;
    g.widthBytes = static_cast<std::uint16_t>(r.rangeWidthBytes);
    g.height = static_cast<std::uint16_t>(r.rangeHeight);
    // At 200 dpi (20h, index 2) a range 100 bytes wide gives 212, and one 256 bytes wide gives
    // 256.
    g.lineBytes = std::max(g.widthBytes, kFullLineBytes[resolution]);
    g.lines = std::max(g.height, kFullPageLines[resolution]);

    RangeCorners corners;
    corners.startByte = r.startByte;
    corners.startRow = r.startRow;
    corners.endByte = static_cast<std::int16_t>(r.startByte + r.rangeWidthBytes);
    corners.endRow = static_cast<std::int16_t>(r.startRow + r.rangeHeight);
    setWindowCorners(system.codec.window, corners);
    system.codec.fileRowBytes = g.lineBytes;
    system.codec.fileRows = g.lines;
    system.codec.fileWidth = static_cast<std::uint16_t>(8 * g.lineBytes);
    system.codec.xorPlacement = false;
    system.codec.aborted = false;
    return g;
}

}  // namespace talven
