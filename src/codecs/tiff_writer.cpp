#include <algorithm>
#include <array>

#include "codecs/coding/packbits.h"
#include "codecs/contract/coded_rows.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/contract/uncompressed.h"
#include "codecs/tiff.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// The written file: the 8-byte header, one directory of 13 entries, its next-directory offset
// (0), four zero bytes, then the picture as one strip. Little-endian throughout.
constexpr std::size_t kEntryCount = 13;
constexpr std::size_t kFirstEntry = 10;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kNextDirectory = kFirstEntry + kEntryCount * kEntryBytes;  // 166
constexpr std::uint32_t kDataStart = kNextDirectory + 4 + 4;                     // 174

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kUncompressed = 1;
constexpr std::uint16_t kPackBits = 32773;
constexpr std::uint16_t kBlackIsZero = 1;

enum class Field : std::uint8_t { Fixed, Width, Length, Compression, StripBytes };
struct EntryImage {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t value;
    Field field;
};
// In the ascending tag order TIFF asks for. RowsPerStrip is 2^32 − 1: all rows in one strip.
constexpr std::array<EntryImage, kEntryCount> kEntries = {{
    {255, kShort, 1, Field::Fixed},             // SubfileType: a full-resolution picture
    {256, kShort, 0, Field::Width},             // ImageWidth
    {257, kShort, 0, Field::Length},            // ImageLength
    {258, kShort, 1, Field::Fixed},             // BitsPerSample
    {259, kShort, 0, Field::Compression},       // Compression
    {262, kShort, kBlackIsZero, Field::Fixed},  // PhotometricInterpretation: set bit white
    {263, kShort, 1, Field::Fixed},             // Thresholding: none
    {266, kShort, 1, Field::Fixed},             // FillOrder: most significant bit first
    {273, kLong, kDataStart, Field::Fixed},     // StripOffsets
    {277, kShort, 1, Field::Fixed},             // SamplesPerPixel
    {278, kLong, 0xFFFFFFFFu, Field::Fixed},    // RowsPerStrip
    {279, kLong, 0, Field::StripBytes},         // StripByteCounts
    {284, kShort, 1, Field::Fixed},             // PlanarConfiguration: contiguous
}};
constexpr std::size_t kStripBytesValue = [] {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (kEntries[i].field == Field::StripBytes) return kFirstEntry + i * kEntryBytes + 8;
    }
    return std::size_t{0};
}();
static_assert(kDataStart == 174 && kStripBytesValue == 150);

void putLe32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    storeLe16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    storeLe16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

bool writeTiffHeader(System& system, std::uint16_t compression) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    // The byte count of uncompressed rows is known now; a PackBits strip's only once it is
    // written. Both are put right after the body (a save cut short by Esc is shorter).
    const std::uint32_t stripBytes =
        compression == kUncompressed ? std::uint32_t{codec.fileRowBytes} * codec.fileRows : 0;

    std::array<std::uint8_t, kDataStart> header{};
    header[0] = 'I';
    header[1] = 'I';
    storeLe16(header, 2, 42);
    putLe32(header, 4, 8);
    storeLe16(header, 8, kEntryCount);
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        const EntryImage& e = kEntries[i];
        const std::size_t at = kFirstEntry + i * kEntryBytes;
        std::uint32_t value = e.value;
        switch (e.field) {
            case Field::Width:
                value = codec.fileWidth;
                break;
            case Field::Length:
                value = codec.fileRows;
                break;
            case Field::Compression:
                value = compression;
                break;
            case Field::StripBytes:
                value = stripBytes;
                break;
            case Field::Fixed:
                break;
        }
        storeLe16(header, at, e.tag);
        storeLe16(header, at + 2, e.type);
        putLe32(header, at + 4, 1);
        if (e.type == kShort) {
            storeLe16(header, at + 8, static_cast<std::uint16_t>(value));
        } else {
            putLe32(header, at + 8, value);
        }
    }
    return writeBlock(system, header);
}

// Puts the strip's real byte count into its entry and goes back to the end of the file.
bool recordStripBytes(System& system) {
    const std::optional<std::uint32_t> end = seek(system, 0, platform::SeekOrigin::Current);
    if (!end || *end < kDataStart) return false;
    std::array<std::uint8_t, 4> count{};
    putLe32(count, 0, *end - kDataStart);
    return seek(system, static_cast<std::int32_t>(kStripBytesValue)).has_value() &&
           writeBlock(system, count) && seek(system, 0, platform::SeekOrigin::End).has_value();
}

// Each row packed on its own, staged behind the fetched rows and written out in blocks.
bool writePackBitsRows(System& system) {
    return writeCodedRows(system, coding::packBitsRowBound(system.codec.fileRowBytes),
                          [](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                              return coding::encodePackBitsRow(row, out);
                          });
}

}  // namespace

bool tiffWriteHeader(System& system) {
    return writeTiffHeader(system, kUncompressed);
}

bool tiffWriteBody(System& system) {
    return writeUncompressed(system) && recordStripBytes(system);
}

bool tiffPackWriteHeader(System& system) {
    return writeTiffHeader(system, kPackBits);
}

bool tiffPackWriteBody(System& system) {
    return writePackBitsRows(system) && recordStripBytes(system);
}

}  // namespace talven
