#include "codecs/coding/lzw_gif.h"

#include <algorithm>

namespace talven::coding {

namespace {
constexpr unsigned kMaxCodeSize = 12;
constexpr std::uint16_t kTableLimit = 4096;
constexpr std::uint16_t kMaxClearCode = 256;
}  // namespace

GifLzwDecoder::GifLzwDecoder(unsigned minCodeSize)
    : minCodeSize_(minCodeSize),
      clearCode_(static_cast<std::uint16_t>(minCodeSize >= 1 && minCodeSize <= 8 ? 1u << minCodeSize
                                                                                 : kMaxClearCode)),
      endCode_(static_cast<std::uint16_t>(clearCode_ + 1)) {
    if (minCodeSize < 1 || minCodeSize >= kMaxCodeSize) {
        stopped_ = Status::BadCodeSize;
        return;
    }
    clearTable();
}

void GifLzwDecoder::clearTable() {
    codeSize_ = minCodeSize_ + 1;
    nextCode_ = static_cast<std::uint16_t>(clearCode_ + 2);
    previous_ = kNoCode;
}

// Puts the string of a defined code on the stack, its first pel on top.
void GifLzwDecoder::pushString(std::uint16_t code) {
    // Every entry's prefix is a smaller code, so the walk ends within the table's size.
    while (code > endCode_ && stackSize_ < stack_.size()) {
        stack_[stackSize_++] = suffix_[code];
        code = prefix_[code];
    }
    if (stackSize_ < stack_.size()) stack_[stackSize_++] = static_cast<std::uint8_t>(code);
}

GifLzwDecoder::Step GifLzwDecoder::decode(std::span<const std::uint8_t> input,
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

        if (code == clearCode_) {
            clearTable();
            continue;
        }
        if (code == endCode_) {
            stopped_ = Status::Ended;
            continue;
        }
        if (previous_ == kNoCode) {
            if (code > endCode_) {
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
            if (nextCode_ >= (1u << codeSize_) && codeSize_ < kMaxCodeSize) ++codeSize_;
        }
        previous_ = code;
        previousFirst_ = first;
    }
}

GifLzwEncoder::GifLzwEncoder(unsigned minCodeSize, GifTableFull tableFull)
    : minCodeSize_(std::clamp(minCodeSize, 2u, 8u)),
      tableFull_(tableFull),
      clearCode_(static_cast<std::uint16_t>(1u << minCodeSize_)) {
    clearTable();
}

void GifLzwEncoder::clearTable() {
    codeSize_ = minCodeSize_ + 1;
    nextCode_ = static_cast<std::uint16_t>(clearCode_ + 2);
    std::fill(firstChild_.begin(), firstChild_.end(), std::uint16_t{0});
}

void GifLzwEncoder::put(std::uint16_t code, std::span<std::uint8_t> output, std::size_t& out) {
    bits_ |= std::uint32_t{code} << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ >= 8) {
        output[out++] = static_cast<std::uint8_t>(bits_);
        bits_ >>= 8;
        bitCount_ -= 8;
    }
}

GifLzwEncoder::Step GifLzwEncoder::encode(std::span<const std::uint8_t> pels,
                                          std::span<std::uint8_t> output) {
    Step step;
    while (step.consumed < pels.size() && output.size() - step.produced >= kRoomPerPel) {
        if (!started_) {
            put(clearCode_, output, step.produced);
            started_ = true;
        }
        const auto pel = static_cast<std::uint8_t>(pels[step.consumed++] & (clearCode_ - 1));
        if (current_ < 0) {
            current_ = pel;
            continue;
        }
        std::uint16_t child = firstChild_[static_cast<std::size_t>(current_)];
        while (child != 0 && lastByte_[child] != pel) child = nextSibling_[child];
        if (child != 0) {
            current_ = child;
            continue;
        }
        put(static_cast<std::uint16_t>(current_), output, step.produced);
        if (nextCode_ < kTableLimit) {
            const std::uint16_t code = nextCode_++;
            lastByte_[code] = pel;
            firstChild_[code] = 0;
            nextSibling_[code] = firstChild_[static_cast<std::size_t>(current_)];
            firstChild_[static_cast<std::size_t>(current_)] = code;
            // The reader adds this entry one code later and widens when its next free code
            // reaches 2^width, which is when this code is 2^width.
            if (code >= (1u << codeSize_) && codeSize_ < kMaxCodeSize) ++codeSize_;
            if (nextCode_ == kTableLimit && tableFull_ == GifTableFull::Clear) {
                put(clearCode_, output, step.produced);
                clearTable();
            }
        }
        current_ = pel;
    }
    return step;
}

std::optional<std::size_t> GifLzwEncoder::finish(std::span<std::uint8_t> output) {
    if (output.size() < kFinishRoom) return std::nullopt;
    std::size_t out = 0;
    if (!started_) {
        put(clearCode_, output, out);
        started_ = true;
    }
    if (current_ >= 0) {
        put(static_cast<std::uint16_t>(current_), output, out);
        // The reader adds an entry for this last code too, and may widen before the end code.
        if (nextCode_ < kTableLimit && nextCode_ >= (1u << codeSize_) && codeSize_ < kMaxCodeSize) {
            ++codeSize_;
        }
        current_ = -1;
    }
    put(static_cast<std::uint16_t>(clearCode_ + 1), output, out);
    if (bitCount_ != 0) {
        output[out++] = static_cast<std::uint8_t>(bits_);
        bits_ = 0;
        bitCount_ = 0;
    }
    return out;
}

GifSubBlockReader::Step GifSubBlockReader::unframe(std::span<const std::uint8_t> input,
                                                   std::span<std::uint8_t> output) {
    Step step;
    while (true) {
        if (ended_) {
            step.status = Status::Terminator;
            return step;
        }
        if (blockLeft_ != 0) {
            const std::size_t n =
                std::min({blockLeft_, input.size() - step.consumed, output.size() - step.produced});
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(step.consumed), n,
                        output.begin() + static_cast<std::ptrdiff_t>(step.produced));
            step.consumed += n;
            step.produced += n;
            blockLeft_ -= n;
            if (blockLeft_ != 0) {
                step.status =
                    step.produced == output.size() ? Status::OutputFull : Status::NeedInput;
                return step;
            }
        }
        if (step.consumed == input.size()) {
            step.status = Status::NeedInput;
            return step;
        }
        blockLeft_ = input[step.consumed++];
        ended_ = blockLeft_ == 0;
    }
}

std::optional<std::size_t> frameSubBlocks(std::span<const std::uint8_t> data,
                                          std::span<std::uint8_t> output, GifBlockEnd end) {
    if (output.size() < gifSubBlocksBound(data.size())) return std::nullopt;
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < data.size()) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - in);
        output[out++] = static_cast<std::uint8_t>(n);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(in), n,
                    output.begin() + static_cast<std::ptrdiff_t>(out));
        in += n;
        out += n;
    }
    if (end == GifBlockEnd::Terminator) output[out++] = 0;
    return out;
}

}  // namespace talven::coding
