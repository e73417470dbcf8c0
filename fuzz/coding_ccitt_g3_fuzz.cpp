// CCITT Group 3 rows: any bits decode, in any pieces and any mode, without an access outside
// the spans or a stall; and rows coded in any layout decode to themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codecs/coding/ccitt_g3.h"

namespace {

using namespace talven::coding;

void decodeAll(std::span<const std::uint8_t> input, const G3DecoderOptions& options,
               std::size_t inChunk) {
    G3Decoder decoder(options);
    // One byte more than a row needs, to catch writes past the row.
    std::vector<std::uint8_t> row((options.widthPels + 7) / 8 + 1, 0xA5);
    const auto rowSpan = std::span(row).first(row.size() - 1);
    std::size_t pos = 0;
    while (true) {
        const auto piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
        const auto step = decoder.decodeRow(piece, rowSpan);
        if (row.back() != 0xA5) std::abort();
        pos += step.consumed;
        if (step.status == G3Decoder::Status::NeedInput) {
            if (step.consumed != piece.size()) std::abort();
            if (pos == input.size()) return;
        } else if (step.status == G3Decoder::Status::EndOfPage ||
                   step.status == G3Decoder::Status::BadCode) {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::span<const std::uint8_t> input(data + 4, size - 4);
    G3DecoderOptions options;
    options.widthPels = 1 + (static_cast<std::uint32_t>(data[0] << 8 | data[1]) % 9000);
    options.alignment = (data[2] & 1) != 0 ? G3Alignment::Unaligned : G3Alignment::ByteAlignedRows;
    options.fillOrder = (data[2] & 2) != 0 ? G3FillOrder::LsbFirst : G3FillOrder::MsbFirst;
    options.sense = (data[2] & 4) != 0 ? G3Sense::BlackIsOne : G3Sense::WhiteIsOne;
    decodeAll(input, options, 1 + data[3]);

    // The same bytes as rows of the width, coded and read back.
    const std::size_t rowBytes = (options.widthPels + 7) / 8;
    const std::size_t rows = std::min<std::size_t>(input.size() / rowBytes, 8);
    G3EncoderOptions encoding;
    encoding.widthPels = options.widthPels;
    encoding.alignment = options.alignment;
    encoding.fillOrder = options.fillOrder;
    encoding.sense = options.sense;
    encoding.eol = static_cast<G3Eol>((data[2] >> 3) % 3);
    // Rows of 1792 pels or more with fill-bit EOLs after them are the one layout that may not
    // read back (see the coder's notes).
    if (encoding.alignment == G3Alignment::ByteAlignedRows && encoding.eol == G3Eol::AfterEachRow &&
        encoding.widthPels >= 1792) {
        encoding.eol = G3Eol::BeforeEachRow;
    }
    G3Encoder encoder(encoding);
    std::vector<std::uint8_t> coded;
    std::vector<std::uint8_t> out(G3Encoder::rowBound(options.widthPels));
    std::vector<std::uint8_t> expected;
    for (std::size_t r = 0; r < rows; ++r) {
        const auto row = input.subspan(r * rowBytes, rowBytes);
        const auto n = encoder.encodeRow(row, out);
        if (!n) std::abort();
        coded.insert(coded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n));
        expected.insert(expected.end(), row.begin(), row.end());
        // Pels past the width decode as clear bits.
        if (options.widthPels % 8 != 0)
            expected.back() &= static_cast<std::uint8_t>(0xFF00 >> options.widthPels % 8);
    }
    const auto n = encoder.finish(out);
    if (!n) std::abort();
    coded.insert(coded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n));

    G3Decoder decoder(options);
    std::vector<std::uint8_t> decoded(rows * rowBytes);
    std::size_t pos = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const auto step = decoder.decodeRow(std::span(coded).subspan(pos),
                                            std::span(decoded).subspan(r * rowBytes, rowBytes));
        if (step.status != G3Decoder::Status::RowComplete) std::abort();
        pos += step.consumed;
    }
    if (decoded != expected) std::abort();
    return 0;
}
