#include "output/soft_font_letter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
// The character descriptor's own bytes, counted in the data that follows the "W".
constexpr unsigned kDescriptorBytes = 16;

// Offsets in the header.
constexpr std::size_t kCode = 3;
constexpr std::size_t kDataCount = 10;
constexpr std::size_t kDescriptor = 15;
constexpr std::size_t kTopOffset = 23;
constexpr std::size_t kWidth = 25;
constexpr std::size_t kHeight = 27;
constexpr std::size_t kDeltaX = 29;

// Format 4 (LaserJet), no continuation, 14 bytes of descriptor after this one, class 1
// (bitmap), portrait, reserved; then the left offset, 0.
constexpr std::array<std::uint8_t, 8> kDescriptorStart = {4, 0, 14, 1, 0, 0, 0, 0};

// Where the question stands on the screen.
constexpr int kQuestionX = 32;
constexpr int kQuestionY = 64;

void storeBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// `digits` decimal digits with leading zeros; the value fits them.
void storeDigits(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t digits,
                 unsigned value) {
    for (std::size_t i = digits; i-- > 0;) {
        bytes[offset + i] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    }
}

// The bytes of character data after the "W": the descriptor and the raster.
unsigned dataCount(const CodecState& codec) {
    return kDescriptorBytes + unsigned{codec.fileRowBytes} * codec.fileRows;
}

}  // namespace

bool softFontLetterWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    const unsigned widthDots = 8u * codec.fileRowBytes;
    const unsigned heightDots = codec.fileRows;
    if (dataCount(codec) > kLetterMostCount || widthDots > kLetterMostCount ||
        heightDots > kLetterMostCount) {
        codec.refusal = kLetterTooLargeText;
        return false;
    }
    // Without an answer, or with Esc, nothing is written.
    const std::optional<std::uint8_t> code =
        codec.askCharacter
            ? codec.askCharacter(system, CodecQuestion{kLetterQuestionText, kQuestionX, kQuestionY})
            : std::nullopt;
    if (!code) {
        codec.aborted = true;
        return false;
    }

    std::array<std::uint8_t, kLetterHeaderBytes> header{};
    const std::span<std::uint8_t> h(header);
    h[0] = kEsc;
    h[1] = '*';
    h[2] = 'c';
    storeDigits(h, kCode, 3, *code);
    h[6] = 'E';
    h[7] = kEsc;
    h[8] = '(';
    h[9] = 's';
    storeDigits(h, kDataCount, 4, dataCount(codec));
    h[14] = 'W';
    std::copy(kDescriptorStart.begin(), kDescriptorStart.end(), h.begin() + kDescriptor);
    storeBe16(h, kTopOffset, static_cast<std::uint16_t>(heightDots));
    storeBe16(h, kWidth, static_cast<std::uint16_t>(widthDots));
    storeBe16(h, kHeight, static_cast<std::uint16_t>(heightDots));
    // The advance in quarter dots; at most 4 × 8 × 1,024, which fits the word.
    storeBe16(h, kDeltaX, static_cast<std::uint16_t>(4 * widthDots));
    return writeBlock(system, h);
}

// The rows as they are. The header counted every row of the range: should the page end above
// the range's bottom, blank rows make up the count, so that a font the letter is joined to
// does not lose its next command to a raster that is too short.
bool softFontLetterWriteBody(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    const std::size_t raster = std::size_t{system.codec.fileRowBytes} * system.codec.fileRows;
    std::size_t written = 0;
    while (const std::optional<std::uint16_t> count = fetchRows(system)) {
        for (std::size_t pos = 0; pos < *count;) {
            const std::size_t n = std::min<std::size_t>(kUncompressedChunk, *count - pos);
            if (!writeBlock(system, io.subspan(pos, n))) return false;
            pos += n;
        }
        written += *count;
    }
    if (system.codec.aborted || written >= raster) return true;
    const std::size_t blank = std::min(raster - written, kUncompressedChunk);
    std::fill_n(io.begin(), blank, std::uint8_t{0});
    for (; written < raster; written += std::min(raster - written, blank)) {
        if (!writeBlock(system, io.first(std::min(raster - written, blank)))) return false;
    }
    return true;
}

}  // namespace talven
