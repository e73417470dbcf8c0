#include "codecs/sqz.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "codecs/coding/lzw_sqz.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/fonts.h"
#include "core/progress_mark.h"
#include "core/system.h"

namespace talven {

namespace {

// Opening block.
constexpr std::size_t kVersion = 3;
constexpr std::size_t kKind = 5;
constexpr std::size_t kLength = 6;
constexpr std::size_t kZero = 8;
constexpr std::uint16_t kWrittenVersion = 0x0100;
constexpr std::int16_t kNewestVersion = 0x0201;
constexpr std::uint8_t kPictureKind = 0x10;
constexpr std::uint8_t kFontKind = 0x20;
constexpr std::size_t kLongestName = 64;

// Picture block.
constexpr std::uint8_t kPictureBlockMark = 0x12;
constexpr std::size_t kDataLength = 1;
constexpr std::size_t kRowBytes = 7;
constexpr std::size_t kRows = 9;
// The data length counts the zero word and the geometry behind the length field, then the
// coded bytes.
constexpr std::uint32_t kGeometryBytes = 6;

// The reader's windows in the I/O buffer: decoded bytes from offset 0, delivered 4,096 at a
// time, and the input from offset 4,096.
constexpr std::size_t kPieceBytes = 4096;
constexpr std::size_t kInputStart = 4096;
constexpr std::size_t kInputBytes = 4096;
// The writer writes its staged output once this much is ready.
constexpr std::size_t kWriteAtBytes = 4092;

bool opensAs(const HeaderView& opening, std::uint8_t kind) {
    return opening.byte(0) == 'Q' && opening.byte(1) == 'Z' && opening.byte(2) == 'T' &&
           static_cast<std::int16_t>(opening.le16(kVersion)) <= kNewestVersion &&
           opening.byte(kKind) == kind;
}

HeaderView openingBlock(System& system) {
    return HeaderView(std::span<const std::uint8_t>(headerBytes(system)).first(kSqzOpeningBytes));
}

// Reads `count` bytes and drops them; false when the file ends first.
bool skipBytes(System& system, std::size_t count) {
    std::array<std::uint8_t, 1024> chunk{};
    while (count != 0) {
        const std::size_t n = std::min(count, chunk.size());
        std::uint16_t got = 0;
        if (!readBlock(system, std::span(chunk).first(n), got)) return false;
        count -= n;
    }
    return true;
}

std::string_view savedName(System& system) {
    const std::string_view path = fileSpecPath(system);
    return path.substr(0, kLongestName);
}

void storeLe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    storeLe16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    storeLe16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

bool sqzReadHeader(System& system) {
    const HeaderView opening = openingBlock(system);
    if (!opensAs(opening, kPictureKind)) return false;
    // The path the picture was saved under is of no use here.
    if (!skipBytes(system, opening.le16(kLength))) return false;
    std::array<std::uint8_t, kSqzPictureBlockBytes> block{};
    std::uint16_t count = 0;
    if (!readBlock(system, block, count) || block[0] != kPictureBlockMark) return false;
    const HeaderView picture(block);
    CodecState& codec = system.codec;
    codec.fileRowBytes = picture.le16(kRowBytes);
    codec.fileWidth = static_cast<std::uint16_t>(8 * codec.fileRowBytes);
    codec.fileRows = picture.le16(kRows);
    return true;
}

std::optional<std::uint16_t> sqzReadBody(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() < kInputStart + kInputBytes) return std::nullopt;
    const std::span<std::uint8_t> output = io.first(kPieceBytes);
    const std::span<std::uint8_t> input = io.subspan(kInputStart, kInputBytes);
    const auto decoder = std::make_unique<coding::SqzLzwDecoder>();
    std::size_t produced = 0;
    std::size_t inPos = 0;
    std::size_t inEnd = 0;
    bool fileEnded = false;
    for (;;) {
        if (inPos == inEnd) {
            if (fileEnded) break;
            std::uint16_t count = 0;
            fileEnded = !readBlock(system, input, count);
            if (count == 0) break;
            inPos = 0;
            inEnd = count;
        }
        const auto step =
            decoder->decode(input.subspan(inPos, inEnd - inPos), output.subspan(produced));
        inPos += step.consumed;
        produced += step.produced;
        if (step.status == coding::SqzLzwDecoder::Status::OutputFull) {
            progressTick(system);
            if (!placeBytes(system, produced)) return std::nullopt;
            produced = 0;
        } else if (step.status != coding::SqzLzwDecoder::Status::NeedInput) {
            break;  // the end code, or a code the table does not hold
        }
    }
    // The end code or the end of the data: what was decoded goes in.
    if (produced != 0) placeBytes(system, produced);
    return std::nullopt;
}

bool sqzWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);

    const std::string_view name = savedName(system);
    std::array<std::uint8_t, kSqzOpeningBytes + kLongestName + kSqzPictureBlockBytes> head{};
    head[0] = 'Q';
    head[1] = 'Z';
    head[2] = 'T';
    storeLe16(head, kVersion, kWrittenVersion);
    head[kKind] = kPictureKind;
    storeLe16(head, kLength, static_cast<std::uint16_t>(name.size()));
    storeLe16(head, kZero, 0);
    std::copy(name.begin(), name.end(), head.begin() + kSqzOpeningBytes);
    // The picture block, its data length 0 until the data is written.
    const std::span<std::uint8_t> block =
        std::span(head).subspan(kSqzOpeningBytes + name.size(), kSqzPictureBlockBytes);
    block[0] = kPictureBlockMark;
    storeLe16(block, kRowBytes, codec.fileRowBytes);
    storeLe16(block, kRows, codec.fileRows);
    return writeBlock(
        system, std::span(head).first(kSqzOpeningBytes + name.size() + kSqzPictureBlockBytes));
}

bool sqzWriteBody(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() < kStagingStart + kWriteAtBytes + coding::SqzLzwEncoder::kFinishRoom +
                        coding::SqzLzwEncoder::kRoomPerByte) {
        return false;
    }
    const auto encoder = std::make_unique<coding::SqzLzwEncoder>();
    std::uint32_t written = 0;
    std::size_t out = kStagingStart;
    auto write = [&] {
        const std::size_t n = out - kStagingStart;
        out = kStagingStart;
        if (n == 0) return true;
        written += static_cast<std::uint32_t>(n);
        progressTick(system);
        return writeBlock(system, io.subspan(kStagingStart, n));
    };
    while (const std::optional<std::uint16_t> count = fetchRows(system)) {
        std::span<const std::uint8_t> rows = io.first(*count);
        while (!rows.empty()) {
            const auto step = encoder->encode(rows, io.subspan(out));
            rows = rows.subspan(step.consumed);
            out += step.produced;
            if (out - kStagingStart >= kWriteAtBytes && !write()) return false;
        }
    }
    const std::optional<std::size_t> last = encoder->finish(io.subspan(out));
    if (!last) return false;
    out += *last;
    if (!write()) return false;

    // The data length goes into the picture block, behind the opening block and its name.
    std::array<std::uint8_t, 6> length{};
    storeLe32(length, 0, kGeometryBytes + written);
    const std::size_t field = kSqzOpeningBytes + savedName(system).size() + kDataLength;
    return seek(system, static_cast<std::int32_t>(field)).has_value() && writeBlock(system, length);
}

bool sqzFontReadHeader(System& system) {
    const HeaderView opening = openingBlock(system);
    return opensAs(opening, kFontKind) && opening.le16(kLength) <= kSqzLongestFont;
}

std::optional<std::uint16_t> sqzFontReadBody(System& system) {
    const std::uint16_t length = openingBlock(system).le16(kLength);
    const std::size_t slot = system.codec.fontSlot;
    std::array<std::uint8_t, kSqzLongestFont> data{};
    std::uint16_t count = 0;
    // Font data that does not all arrive, or is too short for its glyph height, leaves the
    // slot as it was.
    if (length <= data.size() && slot < system.fonts.slots.size() &&
        readBlock(system, std::span(data).first(length), count)) {
        system.fonts.slots[slot].load(std::span<const std::uint8_t>(data).first(length));
    }
    return std::nullopt;
}

}  // namespace talven
