/*
 * Decodes LZW data in steps that can be broken off and resumed. Input bytes gather in bits_, each
 * complete code becomes a string on stack_, last byte first, and the stack is popped into the
 * output. This state lives in members, so a call may end for want of input or room and the next
 * one carries on. A stop is remembered in stopped_ until reset().
 */
#include "codecs/tiff_lzw.h"

namespace talven {

namespace {
constexpr std::uint16_t kClearCode = 256;
constexpr std::uint16_t kEndCode = 257;
constexpr std::uint16_t kFirstFree = 258;
constexpr unsigned kFirstCodeSize = 9;
constexpr unsigned kMaxCodeSize = 12;
constexpr std::uint16_t kTableLimit = 4096;
}  // namespace

void TiffLzwDecoder::reset() {
    // NeedInput doubles as the mark for a decoder that has not stopped.
    stopped_ = Status::NeedInput;
    bits_ = 0;
    bitCount_ = 0;
    stackSize_ = 0;
    clearTable();
}

void TiffLzwDecoder::clearTable() {
    codeSize_ = kFirstCodeSize;
    // Old entries need no erasing: codes above nextCode_ are refused until they are written again.
    nextCode_ = kFirstFree;
    previous_ = kNoCode;
}

void TiffLzwDecoder::pushString(std::uint16_t code) {
    // Every entry's prefix is a smaller code, so the walk ends within the table's size.
    while (code >= kFirstFree && stackSize_ < stack_.size()) {
        stack_[stackSize_++] = suffix_[code];
        code = prefix_[code];
    }
    if (stackSize_ < stack_.size()) stack_[stackSize_++] = static_cast<std::uint8_t>(code);
}

TiffLzwDecoder::Step TiffLzwDecoder::decode(std::span<const std::uint8_t> input,
                                            std::span<std::uint8_t> output) {
    Step step;
    while (true) {
        // Held-over bytes go out before the stop is reported, so the end never hides output. Past
        // the checks below the stack is empty.
        while (stackSize_ != 0 && step.produced < output.size()) {
            output[step.produced++] = stack_[--stackSize_];
        }
        if (stopped_ != Status::NeedInput) {
            step.status = stopped_;
            return step;
        }
        if (step.produced == output.size()) {
            step.status = Status::OutputFull;
            return step;
        }
        while (bitCount_ < codeSize_ && step.consumed < input.size()) {
            // At most 11 bits are left over when a byte is added, so 19 are in use and 24 are
            // enough.
            bits_ = (bits_ << 8 | input[step.consumed++]) & 0xFFFFFFu;
            bitCount_ += 8;
        }
        if (bitCount_ < codeSize_) {
            step.status = Status::NeedInput;
            return step;
        }
        bitCount_ -= codeSize_;
        const auto code = static_cast<std::uint16_t>(bits_ >> bitCount_ & ((1u << codeSize_) - 1));

        if (code == kClearCode) {
            clearTable();
            continue;
        }
        if (code == kEndCode) {
            stopped_ = Status::Ended;
            continue;
        }
        // The first code after a clear must be a plain byte and adds no entry, as there is no
        // string to extend.
        if (previous_ == kNoCode) {
            if (code >= kClearCode) {
                stopped_ = Status::BadCode;
                continue;
            }
            pushString(code);
            previous_ = code;
            previousFirst_ = static_cast<std::uint8_t>(code);
            continue;
        }
        if (code < kClearCode || (code >= kFirstFree && code < nextCode_)) {
            pushString(code);
        } else if (code == nextCode_ && nextCode_ < kTableLimit) {
            // Pushed first so that it comes out last: after code 65, code 258 gives 65 65.
            stack_[stackSize_++] = previousFirst_;
            pushString(static_cast<std::uint16_t>(previous_));
        } else {
            stopped_ = Status::BadCode;
            continue;
        }
        const std::uint8_t first = stack_[stackSize_ - 1];
        if (nextCode_ < kTableLimit) {
            prefix_[nextCode_] = static_cast<std::uint16_t>(previous_);
            suffix_[nextCode_] = first;
            ++nextCode_;
            // The early change: the width grows one code before the table would need it.
            if (nextCode_ >= (1u << codeSize_) - 1 && codeSize_ < kMaxCodeSize) ++codeSize_;
        }
        previous_ = code;
        previousFirst_ = first;
    }
}

}  // namespace talven
