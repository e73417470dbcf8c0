#include "codecs/printer_magic.h"

#include <algorithm>
#include <span>

#include "codecs/contract/decode_loop.h"
#include "codecs/contract/io_buffer.h"
#include "core/system.h"

namespace talven {

namespace {

// Header words.
constexpr std::size_t kWidth = 10;
constexpr std::size_t kRows = 14;

constexpr std::uint8_t kRunMark = 0xBF;
constexpr std::size_t kRunCodeBytes = 3;
constexpr std::size_t kLongestRun = 256;

// Decodes codes until a row's worth is out (a run may go past the row's end: placement cuts the
// stream into rows), the output has no room for the longest run, or the input ends; a run whose
// count or byte lies past the end of the input is left for the next call. False when nothing
// could be decoded.
bool decodeRow(RowStream& stream) {
    const std::size_t rowBytes = stream.fileRowBytes;
    while (stream.produced < rowBytes && stream.room().size() >= kLongestRun) {
        const std::span<const std::uint8_t> in = stream.unread();
        if (in.empty()) break;
        const std::span<std::uint8_t> out = stream.room();
        if (in[0] != kRunMark) {
            out[0] = static_cast<std::uint8_t>(~in[0]);
            stream.consumed += 1;
            stream.produced += 1;
            continue;
        }
        if (in.size() < kRunCodeBytes) break;
        const std::size_t copies = std::size_t{in[1]} + 1;
        std::fill_n(out.begin(), copies, static_cast<std::uint8_t>(~in[2]));
        stream.consumed += kRunCodeBytes;
        stream.produced += copies;
    }
    return stream.produced != 0;
}

}  // namespace

bool printerMagicReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kPrinterMagicHeaderBytes));
    const std::uint16_t width = header.le16(kWidth);
    const std::uint16_t rows = header.le16(kRows);
    if (width == 0 || rows == 0) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = static_cast<std::uint16_t>(width / 8 + 1);
    codec.fileRows = rows;
    codec.fileWidth = width;
    codec.rowDecoder = [](System&, RowStream& stream) { return decodeRow(stream); };
    return true;
}

}  // namespace talven
