#include "codecs/simple_raster.h"

#include <array>
#include <optional>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/copying_decoder.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// The geometry a reader found, before it is stored: wider than 16 bits where the header's
// arithmetic can be.
struct Geometry {
    std::uint32_t rowBytes = 0;
    std::uint32_t rows = 0;
    std::uint32_t widthPels = 0;  // 0: every pel of the bytes
};

constexpr std::uint32_t kMostRows = 0xFFFF;

// Stores a geometry read from a header; false for a picture of no rows or no bytes, or one
// wider than a file row can be. More rows than 16 bits hold are cut to the most a page can have.
bool takeGeometry(System& system, const Geometry& g) {
    if (g.rowBytes == 0 || g.rows == 0 || g.rowBytes > 0xFFFF) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = static_cast<std::uint16_t>(g.rowBytes);
    codec.fileRows = static_cast<std::uint16_t>(std::min(g.rows, kMostRows));
    codec.fileWidth = static_cast<std::uint16_t>(g.widthPels != 0 ? g.widthPels : 8 * g.rowBytes);
    return true;
}

HeaderView headerOf(System& system, std::size_t size) {
    return HeaderView(std::span<const std::uint8_t>(headerBytes(system)).first(size));
}

// PIG header fields: ASCII digits.
constexpr std::size_t kPigRowBytes = 6;
constexpr std::size_t kPigRowBytesDigits = 4;
constexpr std::size_t kPigRows = 10;
constexpr std::size_t kPigRowsDigits = 5;

// A number of `digits` decimal characters. A blank or a zero byte counts as 0 (fields padded
// with blanks); anything else that is not a digit is not a number.
std::optional<std::uint32_t> pigNumber(const HeaderView& header, std::size_t at,
                                       std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const std::uint8_t c = header.byte(at + i);
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - std::uint32_t{'0'};
        } else if (c != ' ' && c != 0) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

void putDigits(std::span<std::uint8_t> header, std::size_t at, std::size_t digits,
               std::uint32_t value) {
    for (std::size_t i = digits; i-- > 0;) {
        header[at + i] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    }
}

// RAS geometry.
constexpr std::uint16_t kRasRowBytes = 80;
constexpr std::uint16_t kRasRows = 184;

// BASIC block header words.
constexpr std::size_t kBasicWidth = 0;
constexpr std::size_t kBasicRows = 2;

// ART header words.
constexpr std::size_t kArtX0 = 0;
constexpr std::size_t kArtX1 = 2;
constexpr std::size_t kArtY0 = 4;
constexpr std::size_t kArtY1 = 6;

// Newsroom Pro header fields.
constexpr std::uint8_t kNewsroomMark = 'T';
constexpr std::size_t kNewsroomRowFrom = 15;
constexpr std::size_t kNewsroomRowTo = 17;
constexpr std::size_t kNewsroomXFrom = 19;
constexpr std::size_t kNewsroomXTo = 21;

std::optional<Geometry> newsroomGeometry(const HeaderView& header) {
    if (header.byte(0) != kNewsroomMark) return std::nullopt;
    const std::uint16_t rowFrom = header.le16(kNewsroomRowFrom);
    const std::uint16_t rowTo = header.le16(kNewsroomRowTo);
    const std::uint16_t xFrom = header.le16(kNewsroomXFrom);
    const std::uint16_t xTo = header.le16(kNewsroomXTo);
    if (rowTo < rowFrom || xTo < xFrom) return std::nullopt;
    Geometry g;
    g.widthPels = std::uint32_t{xTo} - xFrom + 1;
    g.rowBytes = (g.widthPels + 7) / 8;
    g.rows = std::uint32_t{rowTo} - rowFrom + 1;
    return g;
}

// Print Power: the word that tells the two kinds apart.
constexpr std::uint16_t kPrintPowerSmallest = 20;
constexpr Geometry kPrintPowerNarrow{4, 5000, 0};
constexpr Geometry kPrintPowerWide{8, 999, 0};
constexpr std::size_t kPrintPowerMostSkipped = 2 * (std::size_t{kPrintPowerSmallest} + 1);

}  // namespace

bool pigReadHeader(System& system) {
    const HeaderView header = headerOf(system, kPigHeaderBytes);
    const std::optional<std::uint32_t> rowBytes =
        pigNumber(header, kPigRowBytes, kPigRowBytesDigits);
    const std::optional<std::uint32_t> rows = pigNumber(header, kPigRows, kPigRowsDigits);
    if (!rowBytes || !rows || !takeGeometry(system, {*rowBytes, *rows, 0})) return false;
    installCopyingDecoder(system);
    return true;
}

bool pigWriteHeader(System& system) {
    setWriterGeometry(system.codec);
    std::array<std::uint8_t, kPigHeaderBytes> header{};
    putDigits(header, kPigRowBytes, kPigRowBytesDigits, system.codec.fileRowBytes);
    putDigits(header, kPigRows, kPigRowsDigits, system.codec.fileRows);
    return writeBlock(system, header);
}

bool rasReadHeader(System& system) {
    installCopyingDecoder(system);
    return takeGeometry(system, {kRasRowBytes, kRasRows, 0});
}

bool rasWriteHeader(System& system) {
    // No header: the geometry is all there is to set.
    return takeGeometry(system, {kRasRowBytes, kRasRows, 0});
}

bool basicBlockReadHeader(System& system) {
    const HeaderView header = headerOf(system, kBasicBlockHeaderBytes);
    const std::uint32_t width = header.le16(kBasicWidth);
    if (!takeGeometry(system, {(width + 7) / 8, header.le16(kBasicRows), width})) return false;
    installCopyingDecoder(system);
    return true;
}

bool basicBlockWriteHeader(System& system) {
    setWriterGeometry(system.codec);
    std::array<std::uint8_t, kBasicBlockHeaderBytes> header{};
    storeLe16(header, kBasicWidth, system.codec.fileWidth);
    storeLe16(header, kBasicRows, system.codec.fileRows);
    return writeBlock(system, header);
}

bool artReadHeader(System& system) {
    const HeaderView header = headerOf(system, kArtHeaderBytes);
    const std::uint16_t x0 = header.le16(kArtX0);
    const std::uint16_t x1 = header.le16(kArtX1);
    const std::uint16_t y0 = header.le16(kArtY0);
    const std::uint16_t y1 = header.le16(kArtY1);
    if (x1 <= x0 || y1 <= y0) return false;
    const std::uint32_t width = std::uint32_t{x1} - x0;
    return takeGeometry(system, {(width + 15) / 16 * 2, std::uint32_t{y1} - y0, width});
}

bool artWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    // Rows of whole words: an odd byte is filled up with a zero byte.
    const std::uint16_t width = codec.fileWidth;
    codec.fileRowBytes = static_cast<std::uint16_t>((codec.fileRowBytes + 1) / 2 * 2);
    std::array<std::uint8_t, kArtHeaderBytes> header{};
    storeLe16(header, kArtX0, 0);
    storeLe16(header, kArtX1, width);
    storeLe16(header, kArtY0, 0);
    storeLe16(header, kArtY1, codec.fileRows);
    return writeBlock(system, header);
}

bool newsroomProReadHeader(System& system) {
    const std::optional<Geometry> g = newsroomGeometry(headerOf(system, kNewsroomProHeaderBytes));
    if (!g || !takeGeometry(system, *g)) return false;
    installCopyingDecoder(system);
    return true;
}

bool printPowerReadHeader(System& system) {
    const std::uint16_t n = headerOf(system, kPrintPowerHeaderBytes).le16(0);
    const bool narrow = n <= kPrintPowerSmallest;
    std::array<std::uint8_t, kPrintPowerMostSkipped> skipped{};
    const std::size_t skip = narrow ? 2 * (std::size_t{n} + 1) : 2;
    std::uint16_t count = 0;
    if (!readBlock(system, std::span(skipped).first(skip), count)) return false;
    installCopyingDecoder(system);
    return takeGeometry(system, narrow ? kPrintPowerNarrow : kPrintPowerWide);
}

bool looksLikeNewsroomPro(std::span<const std::uint8_t> head, std::uintmax_t fileSize) {
    if (head.size() < kNewsroomProHeaderBytes) return false;
    const std::optional<Geometry> g = newsroomGeometry(HeaderView(head));
    return g && fileSize == kNewsroomProHeaderBytes + std::uintmax_t{g->rowBytes} * g->rows;
}

}  // namespace talven
