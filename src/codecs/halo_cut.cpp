/*
 * Turns Dr. Halo CUT rows of one byte per pel into page bytes of eight pels, and back. When
 * reading, a row's byte count limits what decodeRow consumes, while PelRow separately limits how
 * many pels are placed, so a count that disagrees with the width does not write past the row. When
 * writing, the header step must come first, because the body sizes its rows from the geometry set
 * there. The encoder and its size bound rest on the same packet limit and have to change together.
 */
#include "codecs/halo_cut.h"

#include <algorithm>
#include <array>

#include "codecs/contract/coded_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/stream_reading.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::size_t kWidth = 0;
constexpr std::size_t kRows = 2;
constexpr std::uint8_t kRepeatFlag = 0x80;
// The largest multiple of eight that fits the seven count bits: 15 page bytes give 120 pels, while
// 16 would give 128 and run into the repeat flag.
constexpr std::size_t kMostPacketPels = 120;
constexpr std::size_t kMostPacketBytes = kMostPacketPels / 8;

// Gathers pels into page bytes, the first pel in the top bit, dropping those past the row.
class PelRow {
public:
    explicit PelRow(std::span<std::uint8_t> row) : row_(row), limit_(row.size() * 8) {}

    void put(bool set, std::size_t count) {
        // Clips the run to the pels the row still has: with 632 of 640 placed, a run of 120
        // becomes 8. The inner min keeps the subtraction from wrapping below zero.
        count = std::min(count, limit_ - std::min(limit_, pel_));
        // Clear pels just move the position, so the row has to be zeroed before the first call.
        if (!set) {
            pel_ += count;
            return;
        }
        // Single pels up to a byte boundary, then whole bytes, then the remainder: 20 pels from
        // position 5 go as 3, two bytes and 1.
        for (; count > 0 && pel_ % 8 != 0; --count, ++pel_) setPel();
        for (; count >= 8; count -= 8, pel_ += 8) row_[pel_ / 8] = 0xFF;
        for (; count > 0; --count, ++pel_) setPel();
    }

private:
    void setPel() {
        // Or-ing keeps the pels already set in this byte; pel 10 is mask 20h of byte 1.
        row_[pel_ / 8] = static_cast<std::uint8_t>(row_[pel_ / 8] | 0x80u >> pel_ % 8);
    }

    std::span<std::uint8_t> row_;
    std::size_t limit_;
    std::size_t pel_ = 0;
};

// Decodes the packets of one row of `count` bytes; false when the file ended inside it.
bool decodeRow(FileInput& in, std::uint16_t count, std::span<std::uint8_t> row) {
    PelRow pels(row);
    // Packet bytes and pel bytes both count against the row, so the next count word is read from
    // the right place.
    std::size_t left = count;
    while (left > 0) {
        const std::optional<std::uint8_t> packet = in.next();
        if (!packet) return false;
        --left;
        const std::size_t n = *packet & 0x7F;
        if ((*packet & kRepeatFlag) != 0) {
            if (left == 0) break;  // the count cuts the packet: the row ends here
            const std::optional<std::uint8_t> pel = in.next();
            if (!pel) return false;
            --left;
            pels.put(*pel != 0, n);
            continue;
        }
        // The closing zero byte of a row arrives here as a literal of length 0 and places nothing.
        const std::size_t literal = std::min(n, left);
        // A packet may be spread over several chunks, so i carries over from one to the next.
        for (std::size_t i = 0; i < literal;) {
            const std::span<const std::uint8_t> bytes = in.chunk();
            if (bytes.empty()) return false;
            const std::size_t take = std::min(literal - i, bytes.size());
            for (std::size_t k = 0; k < take; ++k) pels.put(bytes[k] != 0, 1);
            in.take(take);
            i += take;
        }
        left -= literal;
    }
    return true;
}

}  // namespace

bool haloCutReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kHaloCutHeaderBytes));
    CodecState& codec = system.codec;
    codec.fileWidth = header.le16(kWidth);
    // Rounds down: a width of 644 gives 80 bytes, and the last 4 pels of a row are dropped.
    codec.fileRowBytes = codec.fileWidth / 8;
    codec.fileRows = header.le16(kRows);
    // A picture narrower than one byte has no pel to place.
    return codec.fileRowBytes != 0 && codec.fileRows != 0;
}

std::optional<std::uint16_t> haloCutReadBody(System& system) {
    FileInput in(system);
    RowSink sink(system, system.codec.fileRowBytes);
    for (std::uint32_t r = 0; r < system.codec.fileRows; ++r) {
        const std::optional<std::uint16_t> count = in.le16();
        // Leaves the loop instead of returning, so that flush() still runs for the rows already
        // committed.
        if (!count) break;
        const std::span<std::uint8_t> row = sink.row();
        if (row.empty()) return std::nullopt;
        const bool whole = decodeRow(in, *count, row);
        // A row the file ends in is placed as far as it came.
        if (!sink.commit() || !whole) break;
    }
    sink.flush();
    return std::nullopt;
}

// For 80 page bytes this is 2 + 640 + 6 + 1 = 649. A repeat packet can split a literal in two, but
// its 2 bytes replace at least 8, which outweighs the extra packet byte.
std::size_t haloCutRowBound(std::size_t rowBytes) {
    // Literal packets: 8 pel bytes per page byte and one packet byte per 15 page bytes.
    return 2 + 8 * rowBytes + (rowBytes + kMostPacketBytes - 1) / kMostPacketBytes + 1;
}

// The row FFh FFh 81h becomes 90h 01h, then 08h with the pel bytes 1 0 0 0 0 0 0 1, then 00h; the
// count word says 12 and the result is 14.
std::optional<std::size_t> encodeHaloCutRow(std::span<const std::uint8_t> row,
                                            std::span<std::uint8_t> out) {
    if (out.size() < haloCutRowBound(row.size())) return std::nullopt;
    // Leaves room for the count word, which is known once the packets are written.
    std::size_t at = 2;
    for (std::size_t i = 0; i < row.size();) {
        const std::uint8_t b = row[i];
        if (b == 0x00 || b == 0xFF) {
            std::size_t n = 1;
            while (i + n < row.size() && row[i + n] == b && n < kMostPacketBytes) ++n;
            out[at++] = static_cast<std::uint8_t>(kRepeatFlag | n * 8);
            out[at++] = b == 0xFF ? 1 : 0;
            i += n;
            continue;
        }
        std::size_t n = 1;
        // Even a single 00h or FFh ends the literal, since a repeat packet codes it in 2 bytes
        // instead of 8.
        while (i + n < row.size() && row[i + n] != 0x00 && row[i + n] != 0xFF &&
               n < kMostPacketBytes) {
            ++n;
        }
        out[at++] = static_cast<std::uint8_t>(n * 8);
        for (std::size_t k = 0; k < n; ++k) {
            for (int bit = 7; bit >= 0; --bit) out[at++] = (row[i + k] >> bit) & 1;
        }
        i += n;
    }
    out[at++] = 0;
    storeLe16(out, 0, static_cast<std::uint16_t>(at - 2));
    return at;
}

bool haloCutWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    std::array<std::uint8_t, kHaloCutHeaderBytes> header{};
    storeLe16(header, kWidth, codec.fileWidth);
    storeLe16(header, kRows, codec.fileRows);
    return writeBlock(system, header);
}

bool haloCutWriteBody(System& system) {
    // Passes the same bound that encodeHaloCutRow checks; with less room it would code nothing.
    return writeCodedRows(system, haloCutRowBound(system.codec.fileRowBytes),
                          [](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                              return encodeHaloCutRow(row, out);
                          });
}

}  // namespace talven
