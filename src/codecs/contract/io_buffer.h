#pragma once
// The buffers every codec shares: the regions of the I/O buffer, the header buffer, and
// checked readers for the fixed-layout headers of foreign files.
//
// I/O buffer regions (36,864 bytes from the work area's first 20 KB on):
//   0 .. 15,871       decoded bytes handed to placeBytes; whole rows fetched for a writer (a
//                     batch is cut after the row that reaches 15,872, so it ends below 16,896)
//   16,384 .. 32,766  the readByte window
//   16,896 ..         the writers' output staging, flushed when it reaches kStagingFlushAt; it
//                     starts above the largest batch of fetched rows so that staged output
//                     never overwrites a fetched row that is still to be coded
//   24,576 .. 36,863  the decodeLoop input window (the refill rule keeps at least 9,216 bytes
//                     ahead of every row decoder call, or all that is left of the file)

#include <cstddef>
#include <cstdint>
#include <span>

namespace talven {

struct System;

inline constexpr std::size_t kDecodedStart = 0;
inline constexpr std::size_t kFetchBatchBytes = 15872;
inline constexpr std::size_t kFetchedLimit = 16896;
inline constexpr std::size_t kReadByteWindowStart = 16384;
inline constexpr std::size_t kReadByteWindowBytes = 16383;
inline constexpr std::size_t kStagingStart = kFetchedLimit;
inline constexpr std::size_t kStagingFlushAt = kStagingStart + (32511 - 16384);
inline constexpr std::size_t kInputWindowStart = 24576;
inline constexpr std::size_t kInputWindowEnd = 36864;
// A row decoder writes below the input window.
inline constexpr std::size_t kDecodeOutputLimit = kInputWindowStart;
// The uncompressed reader and writer move at most this much per system call.
inline constexpr std::size_t kUncompressedChunk = 16384;

// The whole I/O buffer, or an empty span before start-up has taken the work area.
std::span<std::uint8_t> ioBuffer(System& system);

// The header bytes of the file being read or written (headerBuffer from its third byte on).
std::span<std::uint8_t> headerBytes(System& system);

// Reads fields of a fixed-layout header; offsets past its end read as 0, so a check on a
// field the header does not have simply fails.
class HeaderView {
public:
    explicit HeaderView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint8_t byte(std::size_t offset) const {
        return offset < bytes_.size() ? bytes_[offset] : 0;
    }
    std::uint16_t le16(std::size_t offset) const {
        return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
    }
    std::uint16_t be16(std::size_t offset) const {
        return static_cast<std::uint16_t>(byte(offset) << 8 | byte(offset + 1));
    }
    std::uint32_t le32(std::size_t offset) const {
        return le16(offset) | static_cast<std::uint32_t>(le16(offset + 2)) << 16;
    }
    std::uint32_t be32(std::size_t offset) const {
        return static_cast<std::uint32_t>(be16(offset)) << 16 | be16(offset + 2);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Stores a little-endian word into a header being filled; offsets past its end are ignored.
inline void storeLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    if (offset + 1 >= bytes.size()) return;
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace talven
