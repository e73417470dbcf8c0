/*
 * Expands and writes PCX runs. The decoder finishes any run in hand before it takes more input,
 * then treats the next byte as a run's value, a count or a plain byte. What is pending stays in
 * its members between calls, while the encoder handles each row independently.
 */
#include "codecs/coding/pcx_runs.h"

#include <algorithm>

namespace talven::coding {

namespace {
constexpr std::uint8_t kCountFlag = 0xC0;
constexpr std::size_t kLongestRun = 63;
constexpr std::uint8_t kLargestLoneByte = 0x3F;
}  // namespace

PcxRunDecoder::Step PcxRunDecoder::decode(std::span<const std::uint8_t> input,
                                          std::span<std::uint8_t> output) {
    Step step;
    while (true) {
        if (remaining_ != 0) {
            const std::size_t n = std::min(remaining_, output.size() - step.produced);
            std::fill_n(output.begin() + static_cast<std::ptrdiff_t>(step.produced), n, value_);
            step.produced += n;
            remaining_ -= n;
            if (remaining_ != 0) return step;
        }
        // Output room is required even for a count or value byte, which also guarantees the space
        // for the plain byte stored below.
        if (step.consumed == input.size() || step.produced == output.size()) return step;
        const std::uint8_t byte = input[step.consumed++];
        if (awaitingValue_) {
            awaitingValue_ = false;
            value_ = byte;
            // The count waits in count_ until now because a nonzero remaining_ would start writing
            // before the value is known. A count of 0 leaves remaining_ at zero, and the loop
            // simply reads on.
            remaining_ = count_;
        } else if ((byte & kCountFlag) == kCountFlag) {
            awaitingValue_ = true;
            count_ = byte & 0x3F;
        } else {
            output[step.produced++] = byte;
        }
    }
}

std::optional<std::size_t> encodePcxRow(std::span<const std::uint8_t> row,
                                        std::span<std::uint8_t> output) {
    if (output.size() < pcxRowBound(row.size())) return std::nullopt;
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < row.size()) {
        std::size_t run = 1;
        while (in + run < row.size() && run < kLongestRun && row[in + run] == row[in]) ++run;
        if (run == 1 && row[in] <= kLargestLoneByte) {
            output[out++] = row[in];
        } else {
            // The limit of 63 keeps the run inside the low six bits. A hundred zero bytes become
            // 0xFF 0x00 (63) and 0xE5 0x00 (37).
            output[out++] = static_cast<std::uint8_t>(kCountFlag | run);
            output[out++] = row[in];
        }
        in += run;
    }
    return out;
}

}  // namespace talven::coding
