#include "codecs/fax_files.h"

#include <algorithm>
#include <array>

#include "codecs/coding/ccitt_g3.h"
#include "codecs/contract/coded_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/uncompressed.h"
#include "codecs/stream_reading.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint8_t kFillByte = 0xFF;
// Five EOLs, each after four fill zeros so that it ends on a byte boundary: with the EOL that
// ends the last row, the six of the return to control.
constexpr std::array<std::uint8_t, 10> kReturnToControl = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

// PDA header fields.
constexpr std::size_t kPdaCoding = 0;
constexpr std::size_t kPdaWidth = 11;
constexpr std::size_t kPdaRows = 16;
constexpr std::size_t kPdaDivisor = 23;
constexpr std::size_t kPdaLastByte = 25;
constexpr std::size_t kPdaMostExtraBytes = 20;
constexpr std::uint16_t kPdaDefaultRows = 3300;
constexpr std::uint8_t kLineFeed = 0x0A;

// The value of the decimal digits of a header field; other characters are passed over.
std::uint32_t digitsValue(const HeaderView& header, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const std::uint8_t c = header.byte(i);
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    return value;
}

// Sets the pels of `row` from `from` to its end (white).
void whiteFrom(std::span<std::uint8_t> row, std::uint32_t from) {
    const std::size_t pels = row.size() * 8;
    if (from >= pels) return;
    std::size_t byte = from / 8;
    if (from % 8 != 0) {
        row[byte] = static_cast<std::uint8_t>(row[byte] | (0xFFu >> from % 8));
        ++byte;
    }
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(byte), row.end(), std::uint8_t{0xFF});
}

// Decodes unaligned fax rows of `rowBytes` × 8 pels from the file's position into the page.
void readFaxRows(System& system, std::uint16_t rowBytes) {
    coding::G3DecoderOptions options;
    options.widthPels = std::uint32_t{rowBytes} * 8;
    options.alignment = coding::G3Alignment::Unaligned;
    options.fillOrder = coding::G3FillOrder::MsbFirst;
    options.sense = coding::G3Sense::WhiteIsOne;
    coding::G3Decoder decoder(options);
    FileInput in(system);
    RowSink sink(system, rowBytes);

    // The fill bytes in front of the code.
    for (;;) {
        const std::span<const std::uint8_t> bytes = in.chunk();
        if (bytes.empty()) return;
        const auto code =
            std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != kFillByte; });
        in.take(static_cast<std::size_t>(code - bytes.begin()));
        if (code != bytes.end()) break;
    }

    using Status = coding::G3Decoder::Status;
    std::span<std::uint8_t> row = sink.row();
    bool fileEnded = false;
    while (!row.empty()) {
        const std::span<const std::uint8_t> bytes =
            fileEnded ? std::span<const std::uint8_t>() : in.chunk();
        if (bytes.empty() && !fileEnded) fileEnded = true;
        const coding::G3Decoder::Step step = decoder.decodeRow(bytes, row);
        in.take(step.consumed);
        switch (step.status) {
            case Status::RowComplete:
            case Status::RowEndedByEol:
            case Status::RowOverrun:
                whiteFrom(row, step.pels);
                if (!sink.commit()) return;
                row = sink.row();
                continue;
            case Status::NeedInput:
                if (!fileEnded) continue;
                break;
            case Status::EndOfPage:
            case Status::BadCode:
                break;
        }
        // The row the code ended in is placed as far as it came.
        if (step.pels != 0) {
            whiteFrom(row, step.pels);
            sink.commit();
        }
        break;
    }
    sink.flush();
}

}  // namespace

bool faxReadHeader(System& system) {
    CodecState& codec = system.codec;
    codec.fileWidth = kFaxLinePels;
    codec.fileRowBytes = kFaxLinePels / 8;
    codec.fileRows = kFaxMostRows;
    return true;
}

std::optional<std::uint16_t> faxReadBody(System& system) {
    readFaxRows(system, system.codec.fileRowBytes);
    return std::nullopt;
}

bool faxWriteHeader(System& system) {
    CodecState& codec = system.codec;
    codec.fileWidth = kFaxLinePels;
    codec.fileRowBytes = kFaxLinePels / 8;
    codec.fileRows = kFaxMostRows;  // or fewer: the range's bottom ends the rows first
    return true;
}

bool faxWriteBody(System& system) {
    coding::G3EncoderOptions options;
    options.widthPels = kFaxLinePels;
    options.alignment = coding::G3Alignment::Unaligned;
    options.fillOrder = coding::G3FillOrder::MsbFirst;
    options.sense = coding::G3Sense::WhiteIsOne;
    options.eol = coding::G3Eol::AfterEachRow;
    coding::G3Encoder encoder(options);
    // An EOL in front of the first row too, as T.4 has it: readers that wait for one to find
    // the first row take it then.
    if (!writeBlock(system, std::span<const std::uint8_t>(kReturnToControl).first(2))) {
        return false;
    }
    // The fetched rows are filled up with zero bytes right of the range; that is paper.
    const std::size_t range = system.codec.window.copyWidth;
    if (!writeCodedRows(system, coding::G3Encoder::rowBound(kFaxLinePels),
                        [&](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                            std::fill(row.begin() +
                                          static_cast<std::ptrdiff_t>(std::min(range, row.size())),
                                      row.end(), std::uint8_t{0xFF});
                            return encoder.encodeRow(row, out);
                        })) {
        return false;
    }
    std::array<std::uint8_t, 1 + kReturnToControl.size()> tail{};
    const std::size_t last = encoder.finish(tail).value_or(0);
    std::copy(kReturnToControl.begin(), kReturnToControl.end(),
              tail.begin() + static_cast<std::ptrdiff_t>(last));
    return writeBlock(system,
                      std::span<const std::uint8_t>(tail).first(last + kReturnToControl.size()));
}

bool pdaReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kPdaHeaderBytes));
    const std::uint8_t coding = header.byte(kPdaCoding);
    if (coding != '0' && coding != '1') return false;
    std::uint32_t divisor = digitsValue(header, kPdaDivisor, 1);
    // A divisor of 0 would leave no geometry at all; it counts as 1.
    if (divisor == 0) divisor = 1;
    const std::uint32_t rowBytes = (digitsValue(header, kPdaWidth, 5) + 7) / 8 / divisor;
    std::uint32_t rows = digitsValue(header, kPdaRows, 5) / divisor;
    if (rows == 0) rows = kPdaDefaultRows;
    if (rowBytes == 0 || rows > 0xFFFF) return false;
    if (header.byte(kPdaLastByte) != kLineFeed) {
        for (std::size_t i = 0; i < kPdaMostExtraBytes; ++i) {
            std::array<std::uint8_t, 1> b{};
            std::uint16_t count = 0;
            if (!readBlock(system, b, count) || b[0] == kLineFeed) break;
        }
    }
    CodecState& codec = system.codec;
    codec.fileRowBytes = static_cast<std::uint16_t>(rowBytes);
    codec.fileRows = static_cast<std::uint16_t>(rows);
    codec.fileWidth = static_cast<std::uint16_t>(rowBytes * 8);
    // The coding is kept in the header buffer, where the body finds it.
    return true;
}

std::optional<std::uint16_t> pdaReadBody(System& system) {
    if (HeaderView(headerBytes(system)).byte(kPdaCoding) == '0') return readUncompressed(system);
    readFaxRows(system, system.codec.fileRowBytes);
    return std::nullopt;
}

}  // namespace talven
