#include "codecs/img_family.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "codecs/coding/ccitt_g3.h"
#include "codecs/contract/decode_loop.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/contract/uncompressed.h"
#include "codecs/copying_decoder.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"

namespace talven {

namespace {

// EFS header fields.
constexpr std::string_view kEfsText = "FILE GENERATED FROM TALVEN    ";
constexpr std::size_t kEfsRows = 30;
constexpr std::size_t kEfsWidth = 32;
constexpr std::size_t kEfsRowBytes = 34;
constexpr std::size_t kEfsOne = 36;
constexpr std::size_t kEfsRowsAgain = 40;
// The text runs right up to the row count at offset 30; the tail of a longer one would be
// overwritten by that word.
static_assert(kEfsText.size() == kEfsRows);

// WIPS header fields.
constexpr std::size_t kWipsRows = 6;
constexpr std::size_t kWipsRowBytes = 8;
constexpr std::size_t kWipsCompression = 10;
constexpr std::size_t kWipsWidth = 14;
constexpr std::uint16_t kWipsSignature = 0xFFFF;
constexpr std::uint16_t kUncompressed = 0;
// A block's length word counts its own two bytes.
constexpr std::uint16_t kBlockLengthBytes = 2;

// Decodes the fax rows in one piece of a block into the I/O buffer's start and places each
// one; rows run on from one piece or block into the next. False when the read is over: the
// code ended the page or was bad, or placement is finished.
bool placeFaxRows(System& system, coding::G3Decoder& fax, std::span<const std::uint8_t> piece) {
    // The row must end below the input window, or it would overwrite code in `piece` that is still
    // to be decoded. wipsReadHeader keeps to this by refusing compressed files with longer rows.
    const std::span<std::uint8_t> row = ioBuffer(system).first(system.codec.fileRowBytes);
    std::size_t pos = 0;
    for (;;) {
        const auto step = fax.decodeRow(piece.subspan(pos), row);
        pos += step.consumed;
        switch (step.status) {
            // All three outcomes place a full fileRowBytes, so a row that ended early or ran over
            // still counts as one row and the rows after it keep their place.
            case coding::G3Decoder::Status::RowComplete:
            case coding::G3Decoder::Status::RowEndedByEol:
            case coding::G3Decoder::Status::RowOverrun:
                if (!placeBytes(system, row.size())) return false;
                break;
            // The unfinished row waits in the decoder and at the start of the buffer, so that
            // space must stay untouched until the next piece arrives.
            case coding::G3Decoder::Status::NeedInput:
                return true;
            case coding::G3Decoder::Status::EndOfPage:
            case coding::G3Decoder::Status::BadCode:
                return false;
        }
    }
}

// Block by block: the length word, then the block in pieces that fit the input window, each
// piece's words swapped back into order and decoded. A short read ends the read once what
// arrived is decoded.
void readFaxBlocks(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() < kInputWindowEnd) return;
    const std::span<std::uint8_t> window =
        io.subspan(kInputWindowStart, kInputWindowEnd - kInputWindowStart);
    static_assert((kInputWindowEnd - kInputWindowStart) % 2 == 0,
                  "pieces of a block keep its byte pairs together");
    coding::G3DecoderOptions options;
    options.widthPels = 8u * system.codec.fileRowBytes;
    options.alignment = coding::G3Alignment::ByteAlignedRows;
    options.fillOrder = coding::G3FillOrder::MsbFirst;
    options.sense = coding::G3Sense::WhiteIsOne;
    // One decoder serves the whole body, because a row may begin in one block and end in the next.
    coding::G3Decoder fax(options);

    for (;;) {
        std::array<std::uint8_t, kBlockLengthBytes> word{};
        std::uint16_t count = 0;
        if (!readBlock(system, word, count)) return;
        const std::uint16_t length = HeaderView(word).le16(0);
        // A length of 102 means 100 bytes of code, and 2 is an empty block that is passed over.
        // With 0 or 1 the subtraction below would wrap to a huge count, so these end the read.
        if (length < kBlockLengthBytes) return;
        progressTick(system);
        for (std::size_t left = length - kBlockLengthBytes; left != 0;) {
            const std::size_t piece = std::min(left, window.size());
            const bool whole = readBlock(system, window.first(piece), count);
            // Only the bytes that arrived are swapped; after an odd count the last one stays where
            // it is, so 12 34 56 becomes 34 12 56.
            for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(window[i], window[i + 1]);
            if (!placeFaxRows(system, fax, window.first(count)) || !whole) return;
            left -= piece;
        }
    }
}

}  // namespace

bool efsReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kEfsHeaderBytes));
    CodecState& codec = system.codec;
    codec.fileRows = header.le16(kEfsRows);
    codec.fileWidth = header.le16(kEfsWidth);
    codec.fileRowBytes = header.le16(kEfsRowBytes);
    installCopyingDecoder(system);
    return true;
}

bool efsWriteHeader(System& system) {
    setWriterGeometry(system.codec);
    const CodecState& codec = system.codec;
    std::array<std::uint8_t, kEfsHeaderBytes> header{};
    std::copy(kEfsText.begin(), kEfsText.end(), header.begin());
    storeLe16(header, kEfsRows, codec.fileRows);
    storeLe16(header, kEfsWidth, codec.fileWidth);
    storeLe16(header, kEfsRowBytes, codec.fileRowBytes);
    storeLe16(header, kEfsOne, 1);
    storeLe16(header, kEfsRowsAgain, codec.fileRows);
    return writeBlock(system, header);
}

bool wipsReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kWipsHeaderBytes));
    if (header.le16(0) != kWipsSignature) return false;
    const std::uint16_t rowBytes = header.le16(kWipsRowBytes);
    // A fax row is decoded whole into the I/O buffer below the input window.
    if (header.le16(kWipsCompression) != kUncompressed &&
        (rowBytes == 0 || rowBytes > kInputWindowStart)) {
        return false;
    }
    CodecState& codec = system.codec;
    codec.fileRows = header.le16(kWipsRows);
    codec.fileRowBytes = rowBytes;
    // The header's own width word is not used: 216 bytes per row give 1728 pels whatever it says.
    codec.fileWidth = static_cast<std::uint16_t>(8 * rowBytes);
    return true;
}

std::optional<std::uint16_t> wipsReadBody(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kWipsHeaderBytes));
    // Any compression word other than 0 is taken as fax code, the same test by which
    // wipsReadHeader decided whether to check the row length.
    if (header.le16(kWipsCompression) == kUncompressed) return readUncompressed(system);
    readFaxBlocks(system);
    return std::nullopt;
}

bool wipsWriteHeader(System& system) {
    setWriterGeometry(system.codec);
    const CodecState& codec = system.codec;
    std::array<std::uint8_t, kWipsHeaderBytes> header{};
    storeLe16(header, 0, kWipsSignature);
    storeLe16(header, kWipsRows, codec.fileRows);
    storeLe16(header, kWipsRowBytes, codec.fileRowBytes);
    storeLe16(header, kWipsCompression, kUncompressed);
    storeLe16(header, kWipsWidth, codec.fileWidth);
    return writeBlock(system, header);
}

}  // namespace talven
