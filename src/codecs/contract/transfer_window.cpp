/*
 * Keeps the page rectangle of a transfer and the cursor that walks down it. Corners are set first,
 * the file geometry follows, and setUpWindow combines both into copy width, skip width, row count
 * and a band with an offset in it. Placement and fetching then step down with nextWindowRow and
 * ask pollTransfer whether to go on.
 */
#include "codecs/contract/transfer_window.h"

#include <algorithm>
#include <utility>

#include "core/system.h"

namespace talven {

void setWindowCorners(TransferWindow& window, const RangeCorners& corners) {
    RangeCorners c = corners;
    if (c.endByte <= c.startByte) {
        std::swap(c.startByte, c.endByte);
        std::swap(c.startBit, c.endBit);
    }
    if (c.endRow <= c.startRow) std::swap(c.startRow, c.endRow);
    // A fresh object also clears the progress of an earlier transfer. The left edge keeps no bit,
    // so a window starts on a whole byte.
    window = TransferWindow{};
    window.leftByte = c.startByte;
    window.rightByte = c.endByte;
    window.rightBits = c.endBit;
    window.topRow = c.startRow;
    window.bottomRow = c.endRow;
}

void setWholePageWindow(System& system) {
    RangeCorners whole;
    // With 80 bytes a row and 400 rows, the window becomes 79 bytes by 399 rows.
    whole.endByte = static_cast<std::int16_t>(system.page.rowBytes() - 1);
    whole.endRow = static_cast<std::int16_t>(system.page.pageRows - 1);
    setWindowCorners(system.codec.window, whole);
}

std::uint16_t windowWidthBytes(const TransferWindow& window) {
    const int width = window.rightByte - window.leftByte + (window.rightBits != 0 ? 1 : 0);
    return static_cast<std::uint16_t>(std::max(width, 0));
}

std::uint16_t windowHeightRows(const TransferWindow& window) {
    return static_cast<std::uint16_t>(std::max(window.bottomRow - window.topRow, 0));
}

void setWriterGeometry(CodecState& codec) {
    codec.fileRowBytes = windowWidthBytes(codec.window);
    codec.fileWidth = static_cast<std::uint16_t>(8 * codec.fileRowBytes);
    // For 80 bytes fileWidth is 640, and only a writeWidth from 633 to 639 replaces it.
    if (codec.writeWidth > codec.fileWidth - 8 && codec.writeWidth < codec.fileWidth) {
        codec.fileWidth = codec.writeWidth;
    }
    codec.fileRows = windowHeightRows(codec.window);
}

void setUpWindow(System& system) {
    TransferWindow& w = system.codec.window;
    const PageStore& page = system.page;
    const int rowBytes = page.rowBytes();
    const int pageRows = std::max<int>(page.pageRows, 0);

    // The window the range asked for, cut to the page.
    const int left = std::clamp<int>(w.leftByte, 0, rowBytes);
    const int top = std::clamp<int>(w.topRow, 0, pageRows);
    const int width = std::min<int>(windowWidthBytes(w), rowBytes - left);
    const int height = std::min<int>(windowHeightRows(w), pageRows - top);

    const int fileRowBytes = system.codec.fileRowBytes;
    // File rows of 100 bytes over an 80-byte window copy 80 and skip 20; rows of 60 copy 60 and
    // skip none.
    w.copyWidth = static_cast<std::uint16_t>(std::min(fileRowBytes, width));
    w.skipWidth = static_cast<std::uint16_t>(fileRowBytes > width ? fileRowBytes - width : 0);
    w.rowCount = static_cast<std::uint16_t>(std::min<int>(height, system.codec.fileRows));

    const std::uint32_t start =
        static_cast<std::uint32_t>(top) * static_cast<std::uint32_t>(rowBytes);
    w.band = static_cast<std::int16_t>(start / kBandBytes);
    w.offset = start % kBandBytes + static_cast<std::uint32_t>(left);
    w.rowsDone = 0;
    w.rowBytesDone = 0;
    w.state = w.rowCount == 0 ? WindowState::Finished : WindowState::RowStart;
}

std::uint8_t* nextWindowRow(System& system, std::uint8_t* band) {
    TransferWindow& w = system.codec.window;
    PageStore& page = system.page;
    // The offset includes the left column; callers add it to the returned band address, not to the
    // one they passed in.
    w.offset += page.rowBytes();
    if (w.offset < kBandBytes) return band;
    // Bands hold whole rows, so the row below lies at the same column of the next band.
    w.offset -= kBandBytes;
    w.band = static_cast<std::int16_t>(w.band + 1);
    page.primaryBand = w.band;
    return page.mapPrimary();
}

bool pollTransfer(System& system, std::uint32_t amount) {
    const TransferPoll& poll = system.codec.poll;
    if (!poll || poll(system, amount)) return true;
    // Stays set until readFileHeader or writeFileBody clears it, so Esc can be told from a normal
    // end.
    system.codec.aborted = true;
    return false;
}

}  // namespace talven
