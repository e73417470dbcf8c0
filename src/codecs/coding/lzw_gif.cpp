/*
 * Fits the shared LZW code to GIF and handles the sub-block framing in both directions. The
 * encoder grows the string in `current_` while the tree knows it; a pel that does not extend it
 * makes the encoder write the string's code, add the longer string if there is room, and start
 * anew from that pel. Calls to `encode` must be followed by one `finish`, as the last string and
 * last bits stay inside until then. The encoder's output is unframed and goes through
 * `frameSubBlocks` separately.
 */
#include "codecs/coding/lzw_gif.h"

#include <algorithm>

namespace talven::coding {

namespace {
constexpr unsigned kMaxCodeSize = 12;
constexpr std::uint16_t kTableLimit = 4096;
constexpr std::uint16_t kMaxClearCode = 256;
}  // namespace

LzwCodeRules gifLzwRules(unsigned minCodeSize) {
    LzwCodeRules rules;
    // Sizes 9 to 11 keep the clear code at 256 but start at 10 to 12 bits. Size 0 gives a width of
    // 1 and size 12 gives 13, neither of which the decoder takes.
    rules.clearCode = static_cast<std::uint16_t>(
        minCodeSize >= 1 && minCodeSize <= 8 ? 1u << minCodeSize : kMaxClearCode);
    // A size of 0, or of 12 and up, leaves no room for the codes: the decoder refuses it.
    rules.firstCodeSize = std::min(minCodeSize, kMaxCodeSize) + 1;
    rules.bitOrder = LzwBitOrder::LeastSignificantFirst;
    rules.earlyChange = false;
    return rules;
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
    tree_.clear();
}

GifLzwEncoder::Step GifLzwEncoder::encode(std::span<const std::uint8_t> pels,
                                          std::span<std::uint8_t> output) {
    Step step;
    // One pel gives at most two 12-bit codes, which with up to 7 bits waiting in the packer
    // complete 3 bytes, so 4 are enough.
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
        const auto current = static_cast<std::uint16_t>(current_);
        if (const std::uint16_t child = tree_.find(current, pel); child != 0) {
            current_ = child;
            continue;
        }
        put(current, output, step.produced);
        if (nextCode_ < kTableLimit) {
            const std::uint16_t code = nextCode_++;
            tree_.add(code, current, pel);
            // The reader adds this entry one code later and widens when its next free code
            // reaches 2^width, which is when this code is 2^width.
            if (code >= (1u << codeSize_) && codeSize_ < kMaxCodeSize) ++codeSize_;
            if (nextCode_ == kTableLimit && tableFull_ == GifTableFull::Clear) {
                // Written before `clearTable`, while the width is still the 12 bits at which the
                // reader expects it. The pel in hand survives the clear as the start of the next
                // string.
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
    // With no pels at all the stream is just a clear and an end code: for a minimum code size of
    // 2, the codes 4 and 5 in 3 bits each pack to 0x2C.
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
    // The table and `started_` stay as they are, so another image needs a new encoder.
    put(static_cast<std::uint16_t>(clearCode_ + 1), output, out);
    packer_.flush(output, out);
    return out;
}

GifSubBlockReader::Step GifSubBlockReader::unframe(std::span<const std::uint8_t> input,
                                                   std::span<std::uint8_t> output) {
    Step step;
    while (true) {
        // Stays set, so later calls report the terminator again and take no input.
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
        // Read even when the output is full, so a terminator right after the last data byte is
        // found without further space.
        blockLeft_ = input[step.consumed++];
        ended_ = blockLeft_ == 0;
    }
}

std::optional<std::size_t> frameSubBlocks(std::span<const std::uint8_t> data,
                                          std::span<std::uint8_t> output, GifBlockEnd end) {
    // The bound counts the terminator even when `end` leaves it out: 600 bytes need 604, for
    // blocks of 255, 255 and 90.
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
