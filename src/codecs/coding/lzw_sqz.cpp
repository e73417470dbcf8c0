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
    for (std::size_t i = 0; i < 256; ++i) table_[i].firstChild = 0;
}

void SqzLzwEncoder::put(std::uint16_t code, std::span<std::uint8_t> output, std::size_t& out) {
    bits_ |= std::uint32_t{code} << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ >= 8) {
        output[out++] = static_cast<std::uint8_t>(bits_);
        bits_ >>= 8;
        bitCount_ -= 8;
    }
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
        Entry& parent = table_[static_cast<std::size_t>(current_)];
        std::uint16_t child = parent.firstChild;
        while (child != 0 && table_[child].byte != c) child = table_[child].nextSibling;
        if (child != 0) {
            current_ = child;
            continue;
        }
        std::uint16_t assigned = kTableLimit;
        if (nextCode_ < kTableLimit) {
            assigned = nextCode_++;
            table_[assigned] = Entry{0, parent.firstChild, c};
            parent.firstChild = assigned;
        }
        put(static_cast<std::uint16_t>(current_), output, step.produced);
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
    if (bitCount_ != 0) {
        output[out++] = static_cast<std::uint8_t>(bits_);
        bits_ = 0;
        bitCount_ = 0;
    }
    return out;
}

void SqzLzwDecoder::restart() {
    codeSize_ = kFirstCodeSize;
    sizeLimit_ = kFirstLimit;
    nextCode_ = kFirstEntry;
    previous_ = kNoCode;
}

void SqzLzwDecoder::pushString(std::uint16_t code) {
    // Every entry's prefix is a smaller code, so the walk ends within the table's size.
    while (code >= kFirstEntry && stackSize_ < stack_.size()) {
        stack_[stackSize_++] = suffix_[code];
        code = prefix_[code];
    }
    if (stackSize_ < stack_.size()) stack_[stackSize_++] = static_cast<std::uint8_t>(code);
}

SqzLzwDecoder::Step SqzLzwDecoder::decode(std::span<const std::uint8_t> input,
                                          std::span<std::uint8_t> output) {
    Step step;
    while (true) {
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
            bits_ |= std::uint32_t{input[step.consumed++]} << bitCount_;
            bitCount_ += 8;
        }
        if (bitCount_ < codeSize_) {
            step.status = Status::NeedInput;
            return step;
        }
        const auto code = static_cast<std::uint16_t>(bits_ & ((1u << codeSize_) - 1));
        bits_ >>= codeSize_;
        bitCount_ -= codeSize_;

        if (code == kClearCode) {
            restart();
            continue;
        }
        if (code == kEndCode) {
            stopped_ = Status::Ended;
            continue;
        }
        if (previous_ == kNoCode) {
            if (code >= kFirstEntry) {
                stopped_ = Status::BadCode;
                continue;
            }
            pushString(code);
            previous_ = code;
            previousFirst_ = static_cast<std::uint8_t>(code);
            continue;
        }
        if (code < nextCode_) {
            pushString(code);
        } else if (code == nextCode_ && nextCode_ < kTableLimit) {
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
            if (nextCode_ >= sizeLimit_ && codeSize_ < kMaxCodeSize) {
                ++codeSize_;
                sizeLimit_ = static_cast<std::uint16_t>(sizeLimit_ * 2);
            }
        }
        previous_ = code;
        previousFirst_ = first;
    }
}

}  // namespace talven::coding
