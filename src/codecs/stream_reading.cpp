/*
 * Moves a decoder's data through one shared I/O buffer, input on one side and finished rows on the
 * other. The FileInput methods advance a single window position, so bytes, words and whole chunks
 * can be mixed. A RowSink caller fills the span from row(), then calls commit(), and calls flush()
 * once more after the last row. Once placement fails, ended_ stays set and later calls refuse.
 */
#include "codecs/stream_reading.h"

#include <algorithm>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "core/progress_mark.h"
#include "core/system.h"

namespace talven {

std::optional<std::uint16_t> FileInput::le16() {
    const std::optional<std::uint8_t> low = next();
    if (!low) return std::nullopt;
    const std::optional<std::uint8_t> high = next();
    if (!high) return std::nullopt;
    return static_cast<std::uint16_t>(*low | *high << 8);
}

std::span<const std::uint8_t> FileInput::chunk() {
    if (window_.position >= window_.end) {
        // A refill hands back the window's first byte; it is given back to the window.
        if (!next()) return {};
        --window_.position;
    }
    return std::span<const std::uint8_t>(ioBuffer(system_))
        .subspan(window_.position, window_.end - window_.position);
}

void FileInput::take(std::size_t count) {
    const std::size_t left = window_.end > window_.position ? window_.end - window_.position : 0;
    // A count beyond the unread bytes stops at the window's end, so the position cannot pass it.
    window_.position = static_cast<std::uint16_t>(window_.position + std::min(count, left));
}

bool FileInput::skip(std::uint32_t count) {
    while (count > 0) {
        const std::span<const std::uint8_t> bytes = chunk();
        if (bytes.empty()) return false;
        const std::size_t n = std::min<std::size_t>(count, bytes.size());
        take(n);
        count -= static_cast<std::uint32_t>(n);
    }
    return true;
}

RowSink::RowSink(System& system, std::size_t rowBytes) : system_(system), rowBytes_(rowBytes) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() >= kReadByteWindowStart) area_ = io.first(kReadByteWindowStart);
    usable_ = rowBytes != 0 && rowBytes <= area_.size();
}

std::span<std::uint8_t> RowSink::row(std::uint8_t fill) {
    if (!usable_ || ended_) return {};
    if (used_ + rowBytes_ > area_.size() && !flush()) return {};
    const std::span<std::uint8_t> r = area_.subspan(used_, rowBytes_);
    std::fill(r.begin(), r.end(), fill);
    return r;
}

bool RowSink::commit() {
    if (!usable_ || ended_) return false;
    used_ += rowBytes_;
    ++rows_;
    // Flushing as soon as another row would not fit tells the caller at once when placement has
    // ended. With 100 bytes of room and 30-byte rows, the third commit leaves 90 used and flushes.
    if (used_ + rowBytes_ > area_.size()) return flush();
    return true;
}

bool RowSink::flush() {
    if (ended_) return false;
    if (used_ == 0) return true;
    const std::size_t count = used_;
    used_ = 0;
    progressTick(system_);
    if (!placeBytes(system_, count)) ended_ = true;
    return !ended_;
}

}  // namespace talven
