/*
 * Copies rows of the page window into the I/O buffer, one batch per call, for a writer to code or
 * store. Progress lives in the shared TransferWindow (band, offset, rowsDone), so successive calls
 * carry on where the last one stopped until the state is Finished.
 */
#include "codecs/contract/fetch_rows.h"

#include <algorithm>
#include <cstring>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/system.h"

namespace talven {

std::optional<std::uint16_t> fetchRows(System& system) {
    TransferWindow& w = system.codec.window;
    if (w.state == WindowState::NotSetUp) setUpWindow(system);
    if (w.state == WindowState::Finished || w.rowsDone >= w.rowCount) {
        w.state = WindowState::Finished;
        return std::nullopt;
    }
    const std::span<std::uint8_t> io = ioBuffer(system);
    const std::size_t rowLength = std::size_t{w.copyWidth} + w.skipWidth;
    const std::size_t limit = std::min(io.size(), kFetchedLimit);

    PageStore& page = system.page;
    page.primaryBand = w.band;
    std::uint8_t* band = page.mapPrimary();
    std::size_t pos = 0;
    // With 80-byte rows, 198 rows make 15,840 bytes, so one more is taken and the batch is 15,920.
    // With 3,000-byte rows the limit stops it at 15,000.
    while (pos < kFetchBatchBytes && pos + rowLength <= limit) {
        std::memcpy(io.data() + pos, band + w.offset, w.copyWidth);
        std::memset(io.data() + pos + w.copyWidth, 0, w.skipWidth);
        pos += rowLength;
        w.rowsDone = static_cast<std::uint16_t>(w.rowsDone + 1);
        if (w.rowsDone >= w.rowCount) {
            w.state = WindowState::Finished;
            break;
        }
        band = nextWindowRow(system, band);
    }
    // A row too long for the buffer (or a buffer not there) cannot be handed over at all.
    if (pos == 0 && rowLength != 0) {
        w.state = WindowState::Finished;
        return std::nullopt;
    }
    if (system.codec.observer) system.codec.observer(w);
    // Esc drops the batch just copied, although rowsDone already counts it.
    if (!pollTransfer(system, static_cast<std::uint32_t>(pos))) {
        w.state = WindowState::Finished;
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(pos);
}

}  // namespace talven
