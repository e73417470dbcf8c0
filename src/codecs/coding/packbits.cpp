/*
 * Unpacks PackBits data with a state machine and packs single rows with a greedy scan. A flag byte
 * leads either to Literal, or through RepeatValue to Repeat, and each packet returns to Flag once
 * remaining_ reaches zero. State and count live in the decoder, so a call may return at any point
 * and the next one resumes there. dropPacket changes that state between calls; the encoder keeps
 * nothing from one row to the next.
 */
#include "codecs/coding/packbits.h"

#include <algorithm>

namespace talven::coding {

PackBitsDecoder::Step PackBitsDecoder::decode(std::span<const std::uint8_t> input,
                                              std::span<std::uint8_t> output) {
    Step step;
    while (true) {
        switch (state_) {
            case State::Flag: {
                // A flag is taken only with output room left, so a call that fills the output
                // exactly at a packet's end leaves the state at Flag and inPacket false.
                if (step.consumed == input.size() || step.produced == output.size()) return step;
                const std::uint8_t flag = input[step.consumed++];
                if (flag < 0x80) {
                    state_ = State::Literal;
                    // Flag 2 gives 3 literal bytes; 0x7F gives the largest literal, 128.
                    remaining_ = std::size_t{flag} + 1;
                } else if (flag != 0x80) {
                    state_ = State::RepeatValue;
                    // Flag 0xFE (254) gives 3 copies, and 0x81 (129) gives 128.
                    remaining_ = 257 - std::size_t{flag};  // 1 − n for n = flag − 256
                } else if (flag80_ == PackBitsFlag80::RepeatOf129) {
                    state_ = State::RepeatValue;
                    remaining_ = 129;
                }
                break;
            }
            case State::RepeatValue:
                if (step.consumed == input.size()) return step;
                value_ = input[step.consumed++];
                state_ = State::Repeat;
                break;
            case State::Repeat: {
                const std::size_t n = std::min(remaining_, output.size() - step.produced);
                std::fill_n(output.begin() + static_cast<std::ptrdiff_t>(step.produced), n, value_);
                step.produced += n;
                remaining_ -= n;
                // A count left over means the output is full; the state stays at Repeat, so the
                // next call goes on with the same value.
                if (remaining_ != 0) return step;
                state_ = State::Flag;
                break;
            }
            case State::Literal: {
                // The copy is cut to whichever is shortest: packet, output room or input. With 10
                // bytes due, 6 of room and 4 of input, 4 are copied and 6 stay in remaining_.
                const std::size_t n = std::min(
                    {remaining_, output.size() - step.produced, input.size() - step.consumed});
                std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(step.consumed), n,
                            output.begin() + static_cast<std::ptrdiff_t>(step.produced));
                step.consumed += n;
                step.produced += n;
                remaining_ -= n;
                if (remaining_ != 0) return step;
                state_ = State::Flag;
                break;
            }
            case State::SkipLiteral: {
                // Only the input limits a skip, since nothing is written; it can run on even with
                // no output room.
                const std::size_t n = std::min(remaining_, input.size() - step.consumed);
                step.consumed += n;
                remaining_ -= n;
                if (remaining_ != 0) return step;
                state_ = State::Flag;
                break;
            }
        }
    }
}

void PackBitsDecoder::dropPacket() {
    if (state_ == State::Literal || state_ == State::SkipLiteral) {
        // remaining_ is kept here, because it says how many literal bytes still lie ahead of the
        // next flag.
        state_ = State::SkipLiteral;
    } else {
        state_ = State::Flag;
        remaining_ = 0;
    }
}

std::optional<std::size_t> encodePackBitsRow(std::span<const std::uint8_t> row,
                                             std::span<std::uint8_t> output) {
    // Checking the bound once lets the loop write without further checks. An empty row returns 0
    // but still needs one byte of room.
    if (output.size() < packBitsRowBound(row.size())) return std::nullopt;
    const std::size_t n = row.size();
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < n) {
        std::size_t run = 1;
        while (in + run < n && run < 128 && row[in + run] == row[in]) ++run;
        if (run >= 2) {
            // Runs of 2 to 128 give flags 255 down to 129, so 0x80 is never written and both
            // readings of it decode this output alike.
            output[out++] = static_cast<std::uint8_t>(257 - run);
            output[out++] = row[in];
            in += run;
            continue;
        }
        // A literal packet ends where two equal bytes begin, since they make a repeat packet.
        std::size_t count = 1;
        // For A B B C the literal stops after A, because the next two bytes are equal. The result
        // is 0 A, 255 B, 0 C: 6 bytes, exactly the bound for a row of 4.
        while (in + count < n && count < 128 &&
               !(in + count + 1 < n && row[in + count] == row[in + count + 1])) {
            ++count;
        }
        output[out++] = static_cast<std::uint8_t>(count - 1);
        std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(in), count,
                    output.begin() + static_cast<std::ptrdiff_t>(out));
        in += count;
        out += count;
    }
    return out;
}

}  // namespace talven::coding
