/*
 * Reads and writes the 32-byte header that stands in front of uncompressed rows. On reading, width
 * and height are cut to 12 bits and put into the codec state, the row size is derived from the
 * width, and the copying decoder is installed to deliver the rows. On writing, the geometry is
 * settled first and then stored twice, as bitmap size and as printer size, which is what lets one
 * constant checksum serve every picture.
 */
#include "codecs/msp.h"

#include <array>
#include <span>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/copying_decoder.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Header words.
constexpr std::size_t kKey1 = 0;
constexpr std::size_t kKey2 = 2;
constexpr std::size_t kWidth = 4;
constexpr std::size_t kHeight = 6;
constexpr std::size_t kAspectX = 8;
constexpr std::size_t kAspectY = 10;
constexpr std::size_t kPrinterAspectX = 12;
constexpr std::size_t kPrinterAspectY = 14;
constexpr std::size_t kPrinterWidth = 16;
constexpr std::size_t kPrinterHeight = 18;
constexpr std::size_t kChecksum = 24;
constexpr std::size_t kReserved = 26;
constexpr std::uint16_t kSizeMask = 0x0FFF;

// The keys "Da" and "nM" as words.
constexpr std::uint16_t kKey1Word = 'D' | 'a' << 8;
constexpr std::uint16_t kKey2Word = 'n' | 'M' << 8;
constexpr std::uint16_t kWrittenAspect = 14;
constexpr std::uint16_t kWrittenPrinterAspectX = 5;
constexpr std::uint16_t kWrittenPrinterAspectY = 6;
// Width and height stand twice among the first twelve words and cancel out of their
// exclusive-or, so the checksum is the same for every size.
constexpr std::uint16_t kChecksumWord = kKey1Word ^ kKey2Word ^ kWrittenAspect ^ kWrittenAspect ^
                                        kWrittenPrinterAspectX ^ kWrittenPrinterAspectY;
// 6144h ^ 4D6Eh is 2C2Ah, the two aspects of 14 cancel out, and 5 ^ 6 = 3 turns it into 2C29h.
static_assert(kChecksumWord == 0x2C29);
constexpr std::array<std::uint16_t, 3> kReservedWords = {0x0138, 0x004C, 0};

}  // namespace

bool mspReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kMspHeaderBytes));
    CodecState& codec = system.codec;
    codec.fileWidth = header.le16(kWidth) & kSizeMask;
    // The division drops a part byte: a width of 639 gives rows of 79 bytes.
    codec.fileRowBytes = codec.fileWidth / 8;
    codec.fileRows = header.le16(kHeight) & kSizeMask;
    installCopyingDecoder(system);
    return true;
}

bool mspWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);

    // Bytes 20 to 23 are not stored below and stay zero; they belong to the twelve checksummed
    // words, so a value there would need another checksum.
    std::array<std::uint8_t, kMspHeaderBytes> header{};
    storeLe16(header, kKey1, kKey1Word);
    storeLe16(header, kKey2, kKey2Word);
    storeLe16(header, kWidth, codec.fileWidth);
    storeLe16(header, kHeight, codec.fileRows);
    storeLe16(header, kAspectX, kWrittenAspect);
    storeLe16(header, kAspectY, kWrittenAspect);
    storeLe16(header, kPrinterAspectX, kWrittenPrinterAspectX);
    storeLe16(header, kPrinterAspectY, kWrittenPrinterAspectY);
    storeLe16(header, kPrinterWidth, codec.fileWidth);
    storeLe16(header, kPrinterHeight, codec.fileRows);
    storeLe16(header, kChecksum, kChecksumWord);
    for (std::size_t i = 0; i < kReservedWords.size(); ++i) {
        storeLe16(header, kReserved + 2 * i, kReservedWords[i]);
    }
    return writeBlock(system, header);
}

}  // namespace talven
