#include "codecs/screen_dump.h"

#include <algorithm>
#include <cstring>

#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/uncompressed.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Header fields.
constexpr std::size_t kSegment = 1;
constexpr std::size_t kOffset = 3;
constexpr std::size_t kLength = 5;
constexpr std::uint8_t kBsaveMark = 0xFD;

constexpr std::uint16_t screenBytes(const ScreenLayout& layout) {
    return static_cast<std::uint16_t>(layout.rowBytes * layout.rows);
}

// The bytes of one bank that hold scan lines; the rest of the 8 KB is unused.
constexpr std::size_t usedBankBytes(const ScreenLayout& layout) {
    return std::size_t{layout.rowBytes} * layout.rows / layout.interleave;
}

constexpr bool layoutsFitTheirBanks() {
    for (const ScreenLayout& layout : kScreenLayouts) {
        if (layout.interleave == 0 || layout.rows % layout.interleave != 0) return false;
        if (layout.interleave > 1 && usedBankBytes(layout) > kScreenBankBytes) return false;
        if (std::size_t{layout.rowBytes} * layout.rows > 0xFFFF) return false;
    }
    return true;
}
static_assert(layoutsFitTheirBanks());
// The banks of an interlaced screen are read whole, one after the other, each behind the used
// part of the one before.
static_assert(std::size_t{kScreenBankBytes} * 4 <= kInputWindowEnd);

const ScreenLayout* chosenLayout(const System& system) {
    const std::uint8_t n = system.codec.screenLayout;
    return n < kScreenLayouts.size() ? &kScreenLayouts[n] : nullptr;
}

// Reads the banks into the I/O buffer, the used part of bank b from b × used bytes on, and
// places the scan lines in screen order. Bytes the file does not have are zero; a file that ends
// before its first bank places nothing.
void readBanks(System& system, const ScreenLayout& layout) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    const std::size_t used = usedBankBytes(layout);
    const std::size_t banks = layout.interleave;
    if (io.size() < (banks - 1) * used + kScreenBankBytes) return;
    std::size_t filled = 0;  // banks whose bytes are in place, read or zero
    bool ended = false;
    for (; filled < banks && !ended; ++filled) {
        std::uint16_t count = 0;
        ended = !readBlock(system, io.subspan(filled * used, kScreenBankBytes), count);
        if (count == 0) break;
        if (count < used) std::memset(io.data() + filled * used + count, 0, used - count);
    }
    if (filled == 0) return;
    std::memset(io.data() + filled * used, 0, (banks - filled) * used);
    for (std::size_t row = 0; row < layout.rows; ++row) {
        const std::size_t at = row % banks * used + row / banks * layout.rowBytes;
        if (!placeStream(system, io.subspan(at, layout.rowBytes))) return;
    }
}

// Writes each fetched row at its place in its bank: row r of the screen lies in bank r mod k,
// (r div k) rows from the bank's start.
bool writeBanks(System& system, const ScreenLayout& layout) {
    const std::span<const std::uint8_t> io = ioBuffer(system);
    const std::size_t rowBytes = layout.rowBytes;
    std::size_t row = 0;
    while (const std::optional<std::uint16_t> count = fetchRows(system)) {
        for (std::size_t at = 0; at + rowBytes <= *count && row < layout.rows; at += rowBytes) {
            const std::size_t place = kScreenDumpHeaderBytes +
                                      row % layout.interleave * kScreenBankBytes +
                                      row / layout.interleave * rowBytes;
            if (!seek(system, static_cast<std::int32_t>(place))) return false;
            if (!writeBlock(system, io.subspan(at, rowBytes))) return false;
            ++row;
        }
    }
    return true;
}

}  // namespace

bool screenDumpReadHeader(System& system) {
    const ScreenLayout* layout = chosenLayout(system);
    if (layout == nullptr) return false;
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kScreenDumpHeaderBytes));
    if (header.le16(kSegment) != layout->segment) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = layout->rowBytes;
    codec.fileRows = layout->rows;
    codec.fileWidth = static_cast<std::uint16_t>(8 * layout->rowBytes);
    return true;
}

std::optional<std::uint16_t> screenDumpReadBody(System& system) {
    const ScreenLayout* layout = chosenLayout(system);
    if (layout == nullptr) return std::nullopt;
    if (layout->interleave == 1) return readUncompressed(system);
    readBanks(system, *layout);
    return std::nullopt;
}

bool screenDumpWriteHeader(System& system) {
    const ScreenLayout* layout = chosenLayout(system);
    if (layout == nullptr) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = layout->rowBytes;
    codec.fileRows = layout->rows;
    codec.fileWidth = static_cast<std::uint16_t>(8 * layout->rowBytes);

    std::array<std::uint8_t, kScreenDumpHeaderBytes> header{};
    header[0] = kBsaveMark;
    storeLe16(header, kSegment, layout->segment);
    storeLe16(header, kOffset, 0);
    storeLe16(header, kLength, screenBytes(*layout));
    if (!writeBlock(system, header)) return false;
    if (layout->interleave == 1) return true;
    // The banks stand zero-filled first, so that the unused end of each bank and the rows a
    // short range leaves out are zero.
    static constexpr std::array<std::uint8_t, kScreenBankBytes> kEmptyBank{};
    for (std::size_t b = 0; b < layout->interleave; ++b) {
        if (!writeBlock(system, kEmptyBank)) return false;
    }
    return seek(system, kScreenDumpHeaderBytes).has_value();
}

bool screenDumpWriteBody(System& system) {
    const ScreenLayout* layout = chosenLayout(system);
    if (layout == nullptr) return false;
    if (layout->interleave == 1) return writeUncompressed(system);
    return writeBanks(system, *layout);
}

std::optional<std::uint8_t> screenDumpLayoutOf(std::span<const std::uint8_t> head) {
    const HeaderView header(head);
    if (head.size() < kScreenDumpHeaderBytes || header.byte(0) != kBsaveMark) return std::nullopt;
    if (header.le16(kOffset) != 0) return std::nullopt;
    const std::uint16_t segment = header.le16(kSegment);
    const std::uint16_t length = header.le16(kLength);
    for (std::size_t n = 0; n < kScreenLayouts.size(); ++n) {
        const ScreenLayout& layout = kScreenLayouts[n];
        if (layout.segment == segment && length == screenBytes(layout)) {
            return static_cast<std::uint8_t>(n);
        }
    }
    for (std::size_t n = 0; n < kScreenLayouts.size(); ++n) {
        const ScreenLayout& layout = kScreenLayouts[n];
        if (layout.interleave > 1 && layout.segment == segment &&
            length == layout.interleave * kScreenBankBytes) {
            return static_cast<std::uint8_t>(n);
        }
    }
    return std::nullopt;
}

}  // namespace talven
