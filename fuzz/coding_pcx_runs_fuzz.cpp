// PCX runs: any bytes decode in any pieces without an access outside the spans or a stall, and
// any row codes and decodes to itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codecs/coding/pcx_runs.h"

// Decodes the input as runs into an output buffer of 1 to 256 bytes that is overwritten on each
// call, then encodes the same bytes as a row and checks that they decode unchanged. The first two
// bytes set the piece and buffer sizes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::coding;
    if (size < 2) return 0;
    const std::span<const std::uint8_t> input(data + 2, size - 2);
    const std::size_t inChunk = 1 + data[0];
    const std::size_t outChunk = 1 + data[1];

    PcxRunDecoder decoder;
    std::vector<std::uint8_t> out(outChunk);
    std::size_t pos = 0;
    while (pos < input.size()) {
        const auto piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
        const auto step = decoder.decode(piece, out);
        // A call may take no input while it writes out more of a run, but it must do one or the
        // other or the loop would never end.
        if (step.consumed == 0 && step.produced == 0) std::abort();
        pos += step.consumed;
    }

    std::vector<std::uint8_t> coded(pcxRowBound(input.size()));
    const auto codedSize = encodePcxRow(input, coded);
    if (!codedSize) std::abort();
    std::vector<std::uint8_t> decoded(input.size());
    PcxRunDecoder check;
    const auto step = check.decode(std::span(coded).first(*codedSize), decoded);
    // The decoder must use every coded byte, fill the row exactly and have no run still open.
    if (step.consumed != *codedSize || step.produced != input.size() || check.inRun()) std::abort();
    if (!std::equal(decoded.begin(), decoded.end(), input.begin())) std::abort();
    return 0;
}
