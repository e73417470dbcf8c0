/*
 * Turns a stream of LZW codes into bytes, keeping its state between calls in the object. `decode`
 * wraps `run`, whose loop hands out held-over values first, then reports a stop or a full output,
 * then gathers the bits of one code and acts on it. While the table has room, a code that follows
 * another also defines the next entry, from the previous string and its own first value. Strings
 * are copied from the current output where they stand there, and otherwise rebuilt along the
 * prefix chain.
 */
#include "codecs/coding/lzw_decoder.h"

#include <algorithm>
#include <cstring>

namespace talven::coding {

namespace {

// Codes must hold every value, the clear code and the end code from the first width on.
bool usable(const LzwCodeRules& rules) {
    // The width is bounded before it serves as a shift. A clear code of 256 needs 257 to fit too,
    // so 9 bits pass (512 > 257) and 8 fail.
    return rules.clearCode >= 1 && rules.clearCode <= 256 && rules.firstCodeSize >= 1 &&
           rules.firstCodeSize <= LzwDecoder::kMaxCodeSize &&
           (1u << rules.firstCodeSize) > rules.clearCode + 1u;
}

}  // namespace

LzwDecoder::LzwDecoder(const LzwCodeRules& rules)
    : rules_(rules),
      endCode_(static_cast<std::uint16_t>(rules.clearCode + 1)),
      firstEntry_(static_cast<std::uint16_t>(rules.clearCode + 2)) {
    reset();
}

void LzwDecoder::reset() {
    stopped_ = usable(rules_) ? Status::NeedInput : Status::BadCodeSize;
    bits_ = 0;
    bitCount_ = 0;
    heldAt_ = 0;
    heldEnd_ = 0;
    clearTable();
}

void LzwDecoder::clearTable() {
    codeSize_ = rules_.firstCodeSize;
    widenAt_ = (1u << codeSize_) - (rules_.earlyChange ? 1u : 0u);
    // The arrays keep their old contents: only entries below `nextCode_` count as defined, and
    // each is rewritten before that mark passes it.
    nextCode_ = firstEntry_;
    previous_ = kNoCode;
}

void LzwDecoder::writeString(std::uint16_t code, std::uint16_t length, std::uint8_t* to,
                             std::span<const std::uint8_t> written) const {
    std::uint64_t at = kNowhere;
    if (code == previous_) {
        at = previousAt_;
    } else if (code >= firstEntry_) {
        at = at_[code];
    }
    // Only this call's buffer can be read, so the string must start at or after `total_`. With
    // `total_` 1000, `at` 1010 and 20 values written, a length of 5 copies from index 10.
    if (at != kNowhere && at >= total_ && at - total_ + length <= written.size()) {
        std::memcpy(to, written.data() + (at - total_), length);
        return;
    }
    // Every entry's prefix is a smaller code and one value shorter, so the walk fills exactly
    // `length` values; the bound keeps it inside them all the same.
    std::uint8_t* end = to + length;
    while (code >= firstEntry_ && end != to + 1) {
        *--end = suffix_[code];
        code = prefix_[code];
    }
    *--end = static_cast<std::uint8_t>(code);
}

LzwDecoder::Step LzwDecoder::decode(std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> output) {
    const Step step = run(input, output);
    // Added only after `run` returns, because `run` takes `total_` as the position of `output[0]`.
    total_ += step.produced;
    return step;
}

LzwDecoder::Step LzwDecoder::run(std::span<const std::uint8_t> input,
                                 std::span<std::uint8_t> output) {
    Step step;
    const bool msbFirst = rules_.bitOrder == LzwBitOrder::MostSignificantFirst;
    while (true) {
        if (heldAt_ != heldEnd_) {
            const std::size_t n = std::min(heldEnd_ - heldAt_, output.size() - step.produced);
            std::memcpy(output.data() + step.produced, held_.data() + heldAt_, n);
            heldAt_ += n;
            step.produced += n;
            if (heldAt_ != heldEnd_) {
                step.status = Status::OutputFull;
                return step;
            }
        }
        if (stopped_ != Status::NeedInput) {
            step.status = stopped_;
            return step;
        }
        // A code is read only with room for at least one value, which the single-value write below
        // relies on. An end code behind an exactly filled output is therefore seen only on a later
        // call with space.
        if (step.produced == output.size()) {
            step.status = Status::OutputFull;
            return step;
        }
        while (bitCount_ < codeSize_ && step.consumed < input.size()) {
            const std::uint32_t byte = input[step.consumed++];
            // Most significant first, bytes 80 00 give the 9-bit code 0x8000 >> 7 = 256; least
            // significant first, 00 01 give it as 0x0100 & 0x1FF. Seven bits then stay for the
            // next code.
            bits_ = msbFirst ? (bits_ << 8 | byte) & 0xFFFFFFu : bits_ | byte << bitCount_;
            bitCount_ += 8;
        }
        if (bitCount_ < codeSize_) {
            step.status = Status::NeedInput;
            return step;
        }
        const std::uint32_t mask = (1u << codeSize_) - 1;
        std::uint16_t code = 0;
        bitCount_ -= codeSize_;
        if (msbFirst) {
            code = static_cast<std::uint16_t>(bits_ >> bitCount_ & mask);
        } else {
            code = static_cast<std::uint16_t>(bits_ & mask);
            bits_ >>= codeSize_;
        }

        if (code == rules_.clearCode) {
            clearTable();
            continue;
        }
        if (code == endCode_) {
            stopped_ = Status::Ended;
            continue;
        }
        if (previous_ == kNoCode) {
            if (code >= firstEntry_) {
                stopped_ = Status::BadCode;
                continue;
            }
            previousAt_ = total_ + step.produced;
            output[step.produced++] = static_cast<std::uint8_t>(code);
            previous_ = code;
            previousFirst_ = static_cast<std::uint8_t>(code);
            continue;
        }
        const auto previous = static_cast<std::uint16_t>(previous_);
        const bool known = code < nextCode_;
        // The only undefined code accepted is the next free one: with 258 free and 65 before it,
        // code 258 gives 65 65.
        if (!known && (code != nextCode_ || nextCode_ >= kTableSize)) {
            stopped_ = Status::BadCode;
            continue;
        }
        const std::uint16_t length =
            known ? stringLength(code) : static_cast<std::uint16_t>(stringLength(previous) + 1);
        // The string goes straight to the output when it fits, else it is held over.
        const bool fits = length <= output.size() - step.produced;
        // A held string is handed out by the next pass of the loop, so the output still fills to
        // its end: with 3 places left, 5 values go out as 3 now and 2 in the next call.
        std::uint8_t* to = fits ? output.data() + step.produced : held_.data();
        const std::span<const std::uint8_t> written = output.first(step.produced);
        if (known) {
            writeString(code, length, to, written);
        } else {
            // The previous string plus its own first value.
            writeString(previous, static_cast<std::uint16_t>(length - 1), to, written);
            to[length - 1] = previousFirst_;
        }
        // The new entry is the previous string and the first value after it: where both stand
        // in this call's output, it stands there too.
        const std::uint64_t entryAt = fits ? previousAt_ : kNowhere;
        previousAt_ = fits ? total_ + step.produced : kNowhere;
        if (fits) {
            step.produced += length;
        } else {
            heldAt_ = 0;
            heldEnd_ = length;
        }
        const std::uint8_t first = to[0];
        if (nextCode_ < kTableSize) {
            prefix_[nextCode_] = previous;
            suffix_[nextCode_] = first;
            length_[nextCode_] = static_cast<std::uint16_t>(stringLength(previous) + 1);
            at_[nextCode_] = entryAt;
            ++nextCode_;
            // From 9 bits, adding entry 511 makes `nextCode_` 512 and the next code 10 bits wide;
            // with early change entry 510 does it. At 12 bits the width stays.
            if (nextCode_ >= widenAt_ && codeSize_ < kMaxCodeSize) {
                ++codeSize_;
                widenAt_ = (1u << codeSize_) - (rules_.earlyChange ? 1u : 0u);
            }
        }
        previous_ = code;
        previousFirst_ = first;
    }
}

}  // namespace talven::coding
