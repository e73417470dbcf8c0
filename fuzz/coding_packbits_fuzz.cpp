// PackBits: any bytes decode in any pieces without an access outside the spans or a stall, and
// any row packs and unpacks to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codecs/coding/packbits.h"

// Unpacks the input as packets into rows of 1 to 256 bytes, then packs the same bytes as one row
// and unpacks them again. The first byte carries the two decoder choices and the piece size, the
// second the row length. One decoder serves all the rows of the first half, so a packet may carry
// over from one row to the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::coding;
    if (size < 2) return 0;
    const std::span<const std::uint8_t> input(data + 2, size - 2);
    const auto flag80 =
        (data[0] & 1) != 0 ? PackBitsFlag80::RepeatOf129 : PackBitsFlag80::NoOperation;
    const bool dropAtRowEnd = (data[0] & 2) != 0;
    // Bits 0 and 1 are already taken, so the upper six give 1 to 64: 0x0B sets both choices and a
    // piece of 3 bytes.
    const std::size_t inChunk = 1 + data[0] / 4;
    const std::size_t rowBytes = 1 + data[1];

    PackBitsDecoder decoder(flag80);
    std::vector<std::uint8_t> row(rowBytes);
    std::size_t pos = 0;
    std::size_t rowFill = 0;
    while (pos < input.size()) {
        const auto piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
        const auto step = decoder.decode(piece, std::span(row).subspan(rowFill));
        // Neither the piece nor the room left in the row is empty here, so a call that moves
        // nothing would repeat forever.
        if (step.consumed == 0 && step.produced == 0) std::abort();
        pos += step.consumed;
        rowFill += step.produced;
        if (rowFill == row.size()) {
            rowFill = 0;
            if (dropAtRowEnd) decoder.dropPacket();
        }
    }

    std::vector<std::uint8_t> packed(packBitsRowBound(input.size()));
    const auto packedSize = encodePackBitsRow(input, packed);
    if (!packedSize) std::abort();
    std::vector<std::uint8_t> unpacked(input.size());
    PackBitsDecoder check;
    const auto step = check.decode(std::span(packed).first(*packedSize), unpacked);
    if (step.consumed != *packedSize || step.produced != input.size() || check.inPacket())
        std::abort();
    if (!std::equal(unpacked.begin(), unpacked.end(), input.begin())) std::abort();
    return 0;
}
