/*
 * Cuts a stream of decoded file bytes into rows and lays them into the page window, by copy or
 * exclusive-or. Both entry points run through place, which keeps the band, the row and the
 * position inside the row in the shared TransferWindow. A call may therefore end anywhere in a row
 * and the next one resumes there.
 */
#include "codecs/contract/place_bytes.h"

#include <algorithm>
#include <cstring>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/system.h"

namespace talven {

namespace {

void deliver(std::uint8_t* to, const std::uint8_t* from, std::size_t count, bool exclusiveOr) {
    if (!exclusiveOr) {
        std::memcpy(to, from, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) to[i] ^= from[i];
}

bool place(System& system, std::span<const std::uint8_t> bytes) {
    TransferWindow& w = system.codec.window;
    // Polled first, so after Esc none of these bytes reach the page.
    if (!pollTransfer(system, static_cast<std::uint32_t>(bytes.size()))) {
        w.state = WindowState::Finished;
        return false;
    }
    if (w.state == WindowState::NotSetUp) setUpWindow(system);
    if (w.state == WindowState::Finished) return false;

    PageStore& page = system.page;
    page.primaryBand = w.band;
    std::uint8_t* band = page.mapPrimary();
    const bool exclusiveOr = system.codec.xorPlacement;
    const std::uint32_t rowLength = std::uint32_t{w.copyWidth} + w.skipWidth;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // With copyWidth 80, skipWidth 20 and 250 bytes, two rows are done and the third stops at
        // rowBytesDone 50, InCopy; the next call goes on at column 50.
        if (w.rowBytesDone < w.copyWidth) {
            const std::size_t n =
                std::min<std::size_t>(w.copyWidth - w.rowBytesDone, bytes.size() - pos);
            deliver(band + w.offset + w.rowBytesDone, bytes.data() + pos, n, exclusiveOr);
            w.rowBytesDone += static_cast<std::uint32_t>(n);
            pos += n;
            if (w.rowBytesDone < w.copyWidth) {
                w.state = WindowState::InCopy;
                break;
            }
        }
        // Bytes right of the window are counted but not stored. With skipWidth 0, n is 0 and the
        // row ends at once.
        const std::size_t n = std::min<std::size_t>(rowLength - w.rowBytesDone, bytes.size() - pos);
        w.rowBytesDone += static_cast<std::uint32_t>(n);
        pos += n;
        if (w.rowBytesDone < rowLength) {
            w.state = WindowState::InSkip;
            break;
        }
        // The row is done.
        w.rowBytesDone = 0;
        w.rowsDone = static_cast<std::uint16_t>(w.rowsDone + 1);
        if (w.rowsDone >= w.rowCount) {
            w.state = WindowState::Finished;
            break;
        }
        band = nextWindowRow(system, band);
        w.state = WindowState::RowStart;
    }
    if (system.codec.observer) system.codec.observer(w);
    // The call that completes the last row also returns false, though its bytes were placed.
    return w.state != WindowState::Finished;
}

}  // namespace

bool placeBytes(System& system, std::size_t count) {
    const std::span<const std::uint8_t> io = ioBuffer(system);
    return place(system, io.first(std::min(count, io.size())));
}

bool placeStream(System& system, std::span<const std::uint8_t> bytes) {
    return place(system, bytes);
}

}  // namespace talven
