// Two-dimensional fax rows (T.4 two-dimensional and T.6): any bits decode, in any pieces,
// without an access outside the spans or a stall; and rows coded either way decode to
// themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codecs/coding/ccitt_2d.h"

namespace {

using namespace talven::coding;

void decodeAll(std::span<const std::uint8_t> input, const Fax2dDecoderOptions& options,
               std::size_t inChunk) {
    Fax2dDecoder decoder(options);
    // One byte more than a row needs, to catch writes past the row.
    std::vector<std::uint8_t> row((options.widthPels + 7) / 8 + 1, 0xA5);
    const auto rowSpan = std::span(row).first(row.size() - 1);
    std::size_t pos = 0;
    std::size_t rows = 0;
    std::span<const std::uint8_t> piece;
    while (true) {
        const auto step = decoder.decodeRow(piece, rowSpan);
        if (row.back() != 0xA5 || step.consumed != piece.size()) std::abort();
        piece = {};
        if (step.status == Fax2dDecoder::Status::NeedInput) {
            if (pos == input.size()) return;
            piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
            pos += piece.size();
        } else if (step.status != Fax2dDecoder::Status::RowComplete) {
            return;
        } else if (++rows > input.size() * 8 + 1) {
            std::abort();  // rows that take no bits
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::span<const std::uint8_t> input(data + 4, size - 4);
    Fax2dDecoderOptions options;
    options.widthPels = 1 + (static_cast<std::uint32_t>(data[0] << 8 | data[1]) % 9000);
    options.coding = (data[2] & 1) != 0 ? FaxCoding2d::T6 : FaxCoding2d::T4TwoDimensional;
    options.sense = (data[2] & 2) != 0 ? G3Sense::BlackIsOne : G3Sense::WhiteIsOne;
    decodeAll(input, options, 1 + data[3]);

    // The same bytes as rows of the width, coded and read back.
    const std::size_t rowBytes = (options.widthPels + 7) / 8;
    const std::size_t rows = std::min<std::size_t>(input.size() / rowBytes, 8);
    Fax2dEncoderOptions encoding;
    encoding.widthPels = options.widthPels;
    encoding.coding = options.coding;
    encoding.sense = options.sense;
    encoding.kFactor = 1 + (data[2] >> 2) % 5;
    encoding.fillBits = (data[2] & 0x80) != 0;
    Fax2dEncoder encoder(encoding);
    std::vector<std::uint8_t> coded;
    std::vector<std::uint8_t> out(Fax2dEncoder::rowBound(options.widthPels));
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

    Fax2dDecoder decoder(options);
    std::vector<std::uint8_t> decoded(rows * rowBytes);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto step = decoder.decodeRow(
            r == 0 ? std::span<const std::uint8_t>(coded) : std::span<const std::uint8_t>(),
            std::span(decoded).subspan(r * rowBytes, rowBytes));
        if (step.status != Fax2dDecoder::Status::RowComplete) std::abort();
    }
    if (decoded != expected) std::abort();
    return 0;
}
