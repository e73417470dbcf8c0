#include "codecs/macpaint.h"

#include <algorithm>
#include <array>
#include <span>

#include "codecs/coding/packbits.h"
#include "codecs/contract/decode_loop.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// MacBinary header fields (the MacBinary standard).
constexpr std::size_t kNameLength = 1;
constexpr std::size_t kName = 2;
constexpr std::size_t kNameField = 63;
constexpr std::size_t kFileType = 65;
constexpr std::size_t kCreator = 69;
constexpr std::size_t kFinderFlags = 73;
constexpr std::size_t kDataForkLength = 83;
constexpr std::size_t kResourceForkLength = 87;
constexpr std::size_t kCreated = 91;
constexpr std::size_t kModified = 95;
constexpr std::size_t kLongestMacName = 31;

// A MacPaint version number is 0 to 5 in the fourth byte; the three before it are zero.
constexpr std::uint8_t kLastVersion = 5;
constexpr std::uint8_t kWrittenVersion = 2;
constexpr std::size_t kFirstPattern = 4;
constexpr std::size_t kPatternBytes = 8;

constexpr std::size_t kRestOfMacPaintHeader = kMacPaintHeaderBytes - kMacBinaryHeaderBytes;
constexpr std::size_t kZeroRowsPerBatch = 100;

constexpr int kPromptX = 32;
constexpr int kPromptY = 64;

// The header of a MacPaint file as the writer leaves it: version 2, the first fill pattern
// all black in the file's sense, the rest zero.
constexpr std::array<std::uint8_t, kMacPaintHeaderBytes> kMacPaintHeader = [] {
    std::array<std::uint8_t, kMacPaintHeaderBytes> h{};
    h[3] = kWrittenVersion;
    for (std::size_t i = 0; i < kPatternBytes; ++i) h[kFirstPattern + i] = 0xFF;
    return h;
}();

// The MacBinary header as the writer leaves it before the name and the data fork length go
// in: a MacPaint document ("PNTG", creator "MPNT"), Finder flag 01h, no resource fork, and the
// creation and modification dates the system has always written.
constexpr std::array<std::uint8_t, kMacBinaryHeaderBytes> kMacBinaryHeader = [] {
    std::array<std::uint8_t, kMacBinaryHeaderBytes> h{};
    constexpr std::array<std::uint8_t, 8> kTypeAndCreator = {'P', 'N', 'T', 'G',
                                                             'M', 'P', 'N', 'T'};
    for (std::size_t i = 0; i < kTypeAndCreator.size(); ++i) h[kFileType + i] = kTypeAndCreator[i];
    static_assert(kCreator == kFileType + 4);
    h[kFinderFlags] = 0x01;
    constexpr std::array<std::uint8_t, 8> kDates = {0x9B, 0x41, 0x8C, 0xFA, 0x9B, 0x41, 0x8C, 0xFE};
    for (std::size_t i = 0; i < kDates.size(); ++i) h[kCreated + i] = kDates[i];
    static_assert(kModified == kCreated + 4);
    return h;
}();

bool isNameLetter(std::uint8_t c) {
    return c >= 'A' && c <= 'z';
}

// A MacBinary header whose name was blanked: bytes 2 to 63 are zero. When all 128 bytes are
// zero there is no MacBinary header to speak of: that is the start of a MacPaint header of
// version 0 with blank patterns, as converters write them, and the picture starts at byte 512.
bool blankedMacBinary(const HeaderView& h) {
    for (std::size_t i = kName; i < 64; ++i) {
        if (h.byte(i) != 0) return false;
    }
    for (std::size_t i = 0; i < kMacBinaryHeaderBytes; ++i) {
        if (h.byte(i) != 0) return true;
    }
    return false;
}

// Version byte 0 or 1 (or above 7Fh, a negative number), a name and a file type that start
// with a letter, and no resource fork.
bool looksLikeMacBinary(const HeaderView& h) {
    return static_cast<std::int8_t>(h.byte(0)) <= 1 && isNameLetter(h.byte(kName)) &&
           isNameLetter(h.byte(kFileType)) && h.be32(kResourceForkLength) == 0;
}

// The file starts with a MacPaint version number: no MacBinary header.
bool bareMacPaint(const HeaderView& h) {
    return h.byte(0) == 0 && h.byte(1) == 0 && h.byte(2) == 0 && h.byte(3) <= kLastVersion;
}

bool askToLoadAnyway(System& system) {
    const CodecAsk& ask = system.codec.ask;
    return ask && ask(system, CodecQuestion{kMacPaintPromptText, kPromptX, kPromptY});
}

// Each call gives one row's worth of output, and the rest of a repeat that the row's end cut
// (a packet may run on into the next row, and the data may end with it). The budget is counted
// in output: counted in input bytes, 720 calls would end before the last rows of a picture
// whose rows pack to more than 72 bytes, as rows of single bytes and pairs do.
bool decodeMacPaintRow(coding::PackBitsDecoder& packets, RowStream& stream) {
    const std::span<std::uint8_t> room = stream.room();
    const std::size_t row = std::min<std::size_t>(stream.fileRowBytes, room.size());
    const auto step = packets.decode(stream.unread(), room.first(row));
    const auto rest = packets.decode({}, room.subspan(step.produced));
    const std::size_t produced = step.produced + rest.produced;
    for (std::size_t i = 0; i < produced; ++i) room[i] = static_cast<std::uint8_t>(~room[i]);
    stream.consumed += step.consumed;
    stream.produced += produced;
    return stream.produced != 0;
}

void storeBe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

void setMacPaintGeometry(System& system) {
    CodecState& codec = system.codec;
    codec.fileRowBytes = kMacPaintRowBytes;
    codec.fileWidth = static_cast<std::uint16_t>(8 * kMacPaintRowBytes);
    codec.fileRows = kMacPaintRows;
}

enum class Envelope : std::uint8_t { Bare, MacBinary };

// Packs the fetched rows, then rows of black pels up to 720 (unless the user stopped the save),
// and returns the number of packed bytes written; nothing when a write failed.
std::optional<std::uint32_t> writePackedRows(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    constexpr std::size_t kRowBound = coding::packBitsRowBound(kMacPaintRowBytes);
    if (io.size() < kStagingFlushAt + kRowBound) return std::nullopt;
    std::uint32_t packed = 0;
    std::size_t out = kStagingStart;
    auto flush = [&] {
        const std::size_t n = out - kStagingStart;
        out = kStagingStart;
        packed += static_cast<std::uint32_t>(n);
        return n == 0 || writeBlock(system, io.subspan(kStagingStart, n));
    };
    auto packRows = [&](std::span<const std::uint8_t> rows) {
        std::array<std::uint8_t, kMacPaintRowBytes> inverted{};
        for (std::size_t at = 0; at + kMacPaintRowBytes <= rows.size(); at += kMacPaintRowBytes) {
            for (std::size_t i = 0; i < kMacPaintRowBytes; ++i) {
                inverted[i] = static_cast<std::uint8_t>(~rows[at + i]);
            }
            out += coding::encodePackBitsRow(inverted, io.subspan(out)).value_or(0);
            if (out >= kStagingFlushAt && !flush()) return false;
        }
        return flush();
    };

    const std::uint16_t wanted = system.codec.window.rowCount;
    std::size_t rows = 0;
    while (const std::optional<std::uint16_t> count = fetchRows(system)) {
        if (!packRows(io.first(*count))) return std::nullopt;
        rows += *count / kMacPaintRowBytes;
    }
    // Fewer rows than the window holds: the user pressed Esc, and the file keeps what it has.
    if (rows < wanted) return packed;

    std::array<std::uint8_t, kZeroRowsPerBatch * kMacPaintRowBytes> zeroRows{};
    while (rows < kMacPaintRows) {
        const std::size_t n = std::min(kZeroRowsPerBatch, kMacPaintRows - rows);
        if (!packRows(std::span<const std::uint8_t>(zeroRows).first(n * kMacPaintRowBytes))) {
            return std::nullopt;
        }
        rows += n;
    }
    return packed;
}

bool writeBody(System& system, Envelope envelope) {
    const std::optional<std::uint32_t> packed = writePackedRows(system);
    if (!packed) return false;
    if (envelope == Envelope::Bare) return true;
    std::array<std::uint8_t, 4> length{};
    storeBe32(length, 0, static_cast<std::uint32_t>(kMacPaintHeaderBytes) + *packed);
    return seek(system, kDataForkLength).has_value() && writeBlock(system, length);
}

}  // namespace

std::string_view macBinaryName(std::string_view path) {
    constexpr std::string_view kStandIn = "TALVEN";
    const std::size_t cut = path.find_last_of("\\/:");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    name = name.substr(0, kLongestMacName);
    if (name.empty() || !isNameLetter(static_cast<std::uint8_t>(name.front()))) return kStandIn;
    return name;
}

bool macPaintReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kMacBinaryHeaderBytes));
    // Behind a MacBinary header (or when the user takes the file for one) the whole MacPaint
    // header follows; without one the 128 bytes read are its first part.
    std::size_t rest = kMacPaintHeaderBytes;
    if (!blankedMacBinary(header) && !looksLikeMacBinary(header)) {
        if (bareMacPaint(header)) {
            rest = kRestOfMacPaintHeader;
        } else if (!askToLoadAnyway(system)) {
            return false;
        }
    }
    // The rest of the headers is skipped; a file too short for them is refused.
    std::array<std::uint8_t, kMacPaintHeaderBytes> skipped{};
    std::uint16_t count = 0;
    if (!readBlock(system, std::span(skipped).first(rest), count)) return false;

    setMacPaintGeometry(system);
    system.codec.rowDecoder =
        [packets = coding::PackBitsDecoder(coding::PackBitsFlag80::RepeatOf129)](
            System&, RowStream& stream) mutable { return decodeMacPaintRow(packets, stream); };
    return true;
}

bool macBinaryWriteHeader(System& system) {
    setMacPaintGeometry(system);
    std::array<std::uint8_t, kMacBinaryHeaderBytes + kMacPaintHeaderBytes> headers{};
    std::copy(kMacBinaryHeader.begin(), kMacBinaryHeader.end(), headers.begin());
    const std::string_view name = macBinaryName(
        system.codec.storedName.empty() ? fileSpecPath(system) : system.codec.storedName);
    static_assert(kLongestMacName <= kNameField);
    headers[kNameLength] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), headers.begin() + kName);
    std::copy(kMacPaintHeader.begin(), kMacPaintHeader.end(),
              headers.begin() + kMacBinaryHeaderBytes);
    return writeBlock(system, headers);
}

bool macBinaryWriteBody(System& system) {
    return writeBody(system, Envelope::MacBinary);
}

bool macPaintWriteHeader(System& system) {
    setMacPaintGeometry(system);
    return writeBlock(system, kMacPaintHeader);
}

bool macPaintWriteBody(System& system) {
    return writeBody(system, Envelope::Bare);
}

}  // namespace talven
