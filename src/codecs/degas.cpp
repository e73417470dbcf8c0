#include "codecs/degas.h"

#include <array>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::size_t kResolution = 0;
constexpr std::uint16_t kLow = 0;
constexpr std::uint16_t kMedium = 1;
constexpr std::uint16_t kHigh = 2;
// The header is the resolution word and 16 palette words; the registry reads all but the last.
constexpr std::size_t kFileHeaderBytes = 34;
constexpr std::size_t kScreenBytes = 32000;
constexpr std::size_t kCyclingBytes = 32;
static_assert(kFileHeaderBytes > kDegasHeaderBytes);

// Page geometry of each resolution.
constexpr std::uint16_t kColourRowBytes = 160;
constexpr std::uint16_t kColourRows = 200;
constexpr std::uint16_t kHighRowBytes = 80;
constexpr std::uint16_t kHighRows = 400;

std::uint16_t resolutionOf(System& system) {
    return HeaderView(std::span<const std::uint8_t>(headerBytes(system)).first(kDegasHeaderBytes))
        .be16(kResolution);
}

// Turns groups of `planes` big-endian plane words (16 pels) into the pels' indices, `planes`
// bits each, the highest plane first, in place: a group gives as many bytes as it takes.
void indicesFromPlanes(std::span<std::uint8_t> bytes, std::size_t planes) {
    const std::size_t groupBytes = 2 * planes;
    const std::size_t pelsPerByte = 8 / planes;
    for (std::size_t at = 0; at + groupBytes <= bytes.size(); at += groupBytes) {
        std::array<std::uint16_t, 4> plane{};
        for (std::size_t p = 0; p < planes; ++p) {
            plane[p] = static_cast<std::uint16_t>(bytes[at + 2 * p] << 8 | bytes[at + 2 * p + 1]);
        }
        for (std::size_t out = 0; out < groupBytes; ++out) {
            unsigned value = 0;
            for (std::size_t k = 0; k < pelsPerByte; ++k) {
                const unsigned bit = 15 - static_cast<unsigned>(out * pelsPerByte + k);
                for (std::size_t p = planes; p-- > 0;) value = value << 1 | (plane[p] >> bit & 1);
            }
            bytes[at + out] = static_cast<std::uint8_t>(value);
        }
    }
}

}  // namespace

bool degasReadHeader(System& system) {
    const std::uint16_t resolution = resolutionOf(system);
    if (resolution != kLow && resolution != kMedium && resolution != kHigh) return false;
    // The last palette word, which the registry's header size leaves in the file.
    std::array<std::uint8_t, kFileHeaderBytes - kDegasHeaderBytes> rest{};
    std::uint16_t count = 0;
    if (!readBlock(system, rest, count)) return false;
    CodecState& codec = system.codec;
    const bool high = resolution == kHigh;
    codec.fileRowBytes = high ? kHighRowBytes : kColourRowBytes;
    codec.fileRows = high ? kHighRows : kColourRows;
    codec.fileWidth = static_cast<std::uint16_t>(8 * codec.fileRowBytes);
    if (!high) {
        // The colour numbers stand packed in the rows; the palette words are 0RGB with three
        // bits a colour, as the Atari ST's shifter takes them.
        codec.filePelBits = resolution == kLow ? 4 : 2;
        const std::size_t colours = std::size_t{1} << codec.filePelBits;
        const std::span<const std::uint8_t> header = headerBytes(system);
        codec.fileColours.clear();
        for (std::size_t i = 0; i < colours; ++i) {
            const std::uint16_t word =
                i + 1 < kDegasHeaderBytes / 2
                    ? static_cast<std::uint16_t>(header[2 + 2 * i] << 8 | header[3 + 2 * i])
                    : static_cast<std::uint16_t>(rest[0] << 8 | rest[1]);
            auto level = [](unsigned v) { return static_cast<std::uint8_t>((v & 7) * 255 / 7); };
            codec.fileColours.push_back({level(word >> 8), level(word >> 4), level(word)});
        }
    }
    return true;
}

std::optional<std::uint16_t> degasReadBody(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() < kScreenBytes) return std::nullopt;
    const std::span<std::uint8_t> screen = io.first(kScreenBytes);
    std::uint16_t count = 0;
    readBlock(system, screen, count);
    switch (resolutionOf(system)) {
        case kLow:
            indicesFromPlanes(screen, 4);
            count = static_cast<std::uint16_t>(count / 8 * 8);
            break;
        case kMedium:
            indicesFromPlanes(screen, 2);
            count = static_cast<std::uint16_t>(count / 4 * 4);
            break;
        default:
            for (std::uint8_t& b : screen.first(count)) b = static_cast<std::uint8_t>(~b);
            break;
    }
    // A file cut short places the whole groups it has.
    if (count != 0) placeBytes(system, count);
    return std::nullopt;
}

bool looksLikeDegas(std::span<const std::uint8_t> head, std::uintmax_t fileSize) {
    if (head.size() < 2 || head[0] != 0 || head[1] > kHigh) return false;
    return fileSize == kFileHeaderBytes + kScreenBytes ||
           fileSize == kFileHeaderBytes + kScreenBytes + kCyclingBytes;
}

}  // namespace talven
