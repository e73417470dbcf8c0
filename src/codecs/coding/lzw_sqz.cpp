/*
 * Codes bytes by greedy matching: current_ holds the code of the longest known string so far, or
 * -1 when there is none. encode lengthens that string through tree_ and writes its code only when
 * the next byte no longer extends it, so a string can still be pending when a call returns. The
 * string, table, width and packer carry over between calls, and finish must come after the last
 * encode call.
 */
#include "codecs/coding/lzw_sqz.h"

namespace talven::coding {

namespace {
constexpr std::uint16_t kClearCode = 256;
constexpr std::uint16_t kEndCode = 257;
constexpr std::uint16_t kFirstEntry = 258;
constexpr unsigned kFirstCodeSize = 9;
constexpr std::uint16_t kFirstLimit = 512;
constexpr unsigned kMaxCodeSize = 12;
constexpr std::uint16_t kTableLimit = 4096;
}  // namespace

void SqzLzwEncoder::restart() {
    codeSize_ = kFirstCodeSize;
    sizeLimit_ = kFirstLimit;
    nextCode_ = kFirstEntry;
    tree_.clear();
}

SqzLzwEncoder::Step SqzLzwEncoder::encode(std::span<const std::uint8_t> bytes,
                                          std::span<std::uint8_t> output) {
    Step step;
    while (step.consumed < bytes.size() && output.size() - step.produced >= kRoomPerByte) {
        if (!started_) {
            restart();
            put(kClearCode, output, step.produced);
            started_ = true;
        }
        const std::uint8_t c = bytes[step.consumed++];
        if (current_ < 0) {
            current_ = c;
            continue;
        }
        const auto current = static_cast<std::uint16_t>(current_);
        // Zero can mean "not found" because 0 is a single-byte code and never a table entry.
        if (const std::uint16_t child = tree_.find(current, c); child != 0) {
            current_ = child;
            continue;
        }
        std::uint16_t assigned = kTableLimit;
        if (nextCode_ < kTableLimit) {
            assigned = nextCode_++;
            tree_.add(assigned, current, c);
        }
        put(current, output, step.produced);
        // Assigning code 512 meets the first limit, so the next code is 10 bits wide and the limit
        // becomes 1,024. At 12 bits the limit is 4,096, met only when nothing could be assigned;
        // the clear code must go out before restart puts the width back to 9.
        if (assigned >= sizeLimit_) {
            if (codeSize_ < kMaxCodeSize) {
                ++codeSize_;
                sizeLimit_ = static_cast<std::uint16_t>(sizeLimit_ * 2);
            } else {
                put(kClearCode, output, step.produced);
                restart();
            }
        }
        current_ = c;
    }
    return step;
}

std::optional<std::size_t> SqzLzwEncoder::finish(std::span<std::uint8_t> output) {
    if (output.size() < kFinishRoom) return std::nullopt;
    std::size_t out = 0;
    if (!started_) {
        restart();
        put(kClearCode, output, out);
        started_ = true;
    }
    if (current_ >= 0) {
        put(static_cast<std::uint16_t>(current_), output, out);
        current_ = -1;
    }
    put(kEndCode, output, out);
    packer_.flush(output, out);
    return out;
}

}  // namespace talven::coding
