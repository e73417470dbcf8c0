/*
 * Reads the record list in front of an ISF picture and leaves the file at the first row. The
 * records may come in varying order, so their values are gathered first and judged once the
 * picture mark is found. Uncompressed pictures then need no more than a skipped word, while
 * fax-coded ones get a row decoder installed in the codec state, which keeps its own state from
 * row to row.
 */
#include "codecs/ibm_isf.h"

#include <algorithm>
#include <array>
#include <memory>

#include "codecs/coding/ccitt_g3.h"
#include "codecs/contract/decode_loop.h"
#include "codecs/contract/io_buffer.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint16_t kIsfWord = 0x0470;
constexpr std::uint8_t kGeometry = 0x94;
constexpr std::uint8_t kCoding = 0x95;
constexpr std::uint8_t kRefused1 = 0x92;
constexpr std::uint8_t kRefused2 = 0x93;
constexpr std::uint8_t kPictureMark = 0xFE;
// The same value as a refused record id; it means the picture start when it follows the FEh mark.
constexpr std::uint8_t kPictureStart = 0x92;
constexpr std::size_t kWidthAt = 5;
constexpr std::size_t kRowsAt = 7;
constexpr std::size_t kGeometryBytes = kRowsAt + 2;
constexpr std::uint8_t kFaxCoding = 1;

// Drops the byte count, because a partly read field is of no use to the header reader.
bool readExactly(System& system, std::span<std::uint8_t> out) {
    std::uint16_t count = 0;
    return readBlock(system, out, count);
}

// One row of fax code per call; a row the data ends in is delivered as far as it came.
bool decodeFaxRow(coding::G3Decoder& decoder, std::uint32_t widthPels, RowStream& stream) {
    using Status = coding::G3Decoder::Status;
    const std::span<std::uint8_t> room = stream.room();
    // Waits for room for a whole row, since the decoder writes straight into the output.
    if (room.size() < stream.fileRowBytes) return false;
    const std::span<std::uint8_t> row = room.first(stream.fileRowBytes);
    const coding::G3Decoder::Step step = decoder.decodeRow(stream.unread(), row);
    stream.consumed += step.consumed;
    const bool rowDone = step.status == Status::RowComplete ||
                         step.status == Status::RowEndedByEol || step.status == Status::RowOverrun;
    // With no pels decoded there is nothing to deliver. A partly decoded row goes on to be filled
    // and counted, but the result is still false.
    if (!rowDone && step.pels == 0) return false;
    // A row that ends early is white to its end, as fax receivers show it.
    for (std::uint32_t pel = step.pels; pel < widthPels; ++pel) {
        // White is a set bit here, matching the WhiteIsOne option; a row that stops after 10 pels
        // is filled from mask 20h of byte 1.
        row[pel / 8] = static_cast<std::uint8_t>(row[pel / 8] | 0x80u >> pel % 8);
    }
    stream.produced += row.size();
    return rowDone;
}

}  // namespace

bool looksLikeIbmIsf(std::span<const std::uint8_t> head) {
    // Byte 6 is the id of the first record, right after the six header bytes.
    if (head.size() < 7 || HeaderView(head).le16(0) != kIsfWord) return false;
    const std::uint8_t first = head[6];
    return first == 0x91 || first == kGeometry || first == kCoding || first == 0x96 ||
           first == 0x97 || first == kPictureMark;
}

bool isfReadHeader(System& system) {
    if (HeaderView(headerBytes(system)).le16(0) != kIsfWord) return false;
    bool geometry = false;
    std::uint16_t width = 0;
    std::uint16_t rows = 0;
    // Stays 0 without a coding record, and the picture is then taken as uncompressed.
    std::uint8_t coding = 0;
    for (;;) {
        std::array<std::uint8_t, 2> head{};
        // The id is read alone because the byte after it is a length for a record but a second
        // mark byte after FEh.
        if (!readExactly(system, std::span(head).first(1))) return false;
        if (head[0] == kPictureMark) {
            if (!readExactly(system, std::span(head).subspan(1)) || head[1] != kPictureStart) {
                return false;
            }
            break;
        }
        if (!readExactly(system, std::span(head).subspan(1))) return false;
        // Large enough for the longest record a one-byte length can give.
        std::array<std::uint8_t, 255> data{};
        const std::span<std::uint8_t> record = std::span(data).first(head[1]);
        if (!readExactly(system, record)) return false;  // the record runs past the file
        const HeaderView fields(record);
        switch (head[0]) {
            case kGeometry:
                // Nine bytes are needed, as the rows word takes data bytes 7 and 8.
                if (record.size() < kGeometryBytes) return false;
                width = fields.be16(kWidthAt);
                rows = fields.be16(kRowsAt);
                geometry = true;
                break;
            case kCoding:
                if (record.empty()) return false;
                coding = record[0];
                break;
            case kRefused1:
            case kRefused2:
                return false;
            default:
                break;
        }
    }
    CodecState& codec = system.codec;
    codec.fileWidth = width;
    // Rounds up, so 10 pels take 2 bytes; a width of 0 gives 0 and is refused below.
    codec.fileRowBytes = static_cast<std::uint16_t>((std::uint32_t{width} + 7) / 8);
    codec.fileRows = rows;
    if (!geometry || codec.fileRowBytes == 0 || rows == 0) return false;
    // Any coding value other than 1 takes the uncompressed path.
    if (coding != kFaxCoding) {
        // Uncompressed rows follow a word.
        std::array<std::uint8_t, 2> word{};
        return readExactly(system, word);
    }
    coding::G3DecoderOptions options;
    options.widthPels = width;
    options.alignment = coding::G3Alignment::ByteAlignedRows;
    options.fillOrder = coding::G3FillOrder::MsbFirst;
    options.sense = coding::G3Sense::WhiteIsOne;
    // The shared pointer lets copies of this handler go on with one decoder, whose state must last
    // across rows.
    codec.rowDecoder = [decoder = std::make_shared<coding::G3Decoder>(options), width](
                           System&, RowStream& stream) {
        return decodeFaxRow(*decoder, width, stream);
    };
    return true;
}

}  // namespace talven
