// GEM IMG lines: any bytes decode in any pieces without an access outside the spans or a
// stall, and any row codes and decodes to itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codecs/coding/gem_runs.h"

// Puts one input through two independent checks. Its first three bytes set the pattern length (0
// to 3), the piece size and the line size (1 to 256 each). The rest is first decoded piece by
// piece as if it were coded lines, then taken as one raw row, encoded and decoded back. A broken
// rule calls abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::coding;
    if (size < 3) return 0;
    const std::span<const std::uint8_t> input(data + 3, size - 3);
    const std::uint16_t patternLength = data[0] % 4;
    const std::size_t inChunk = 1 + data[1];
    const std::size_t lineBytes = 1 + data[2];

    GemLineDecoder decoder(patternLength);
    std::vector<std::uint8_t> line(lineBytes);
    std::size_t pos = 0;
    while (pos < input.size()) {
        const auto piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
        const auto step = decoder.decodeLine(piece, line);
        // A request for more input is valid only once the whole piece is taken.
        if (step.status == GemLineDecoder::Status::NeedInput && step.consumed != piece.size())
            std::abort();
        pos += step.consumed;
    }

    std::vector<std::uint8_t> coded(gemRowBound(input.size()));
    const auto codedSize = encodeGemRow(input, coded);
    if (!codedSize) std::abort();
    if (input.empty()) return 0;
    std::vector<std::uint8_t> decoded(input.size());
    GemLineDecoder check(2);
    const auto step = check.decodeLine(std::span(coded).first(*codedSize), decoded);
    // The row must come back as a single line with a copy count of 1 and no coded byte left over.
    if (step.status != GemLineDecoder::Status::LineDone || step.consumed != *codedSize ||
        step.copies != 1) {
        std::abort();
    }
    if (!std::equal(decoded.begin(), decoded.end(), input.begin())) std::abort();
    return 0;
}
