/*
 * Decodes the scan-line code one line per call and encodes one row per call. The decoder is a
 * state machine: each pass of its loop first writes what a run or bit string still owes, then
 * tests for a full line, then for used-up input, and only then takes one more byte. Its state
 * lives in the members, so an item may stop at any byte or cross a line end. The encoder keeps no
 * state between calls and tries a solid run, then a pattern run, then a bit string.
 */
#include "codecs/coding/gem_runs.h"

#include <algorithm>
#include <cstring>

namespace talven::coding {

namespace {
constexpr std::uint8_t kPatternRun = 0x00;
constexpr std::uint8_t kBitString = 0x80;
constexpr std::uint8_t kReplicationFlag = 0xFF;
constexpr std::uint8_t kSolidOnes = 0x80;
constexpr std::size_t kLongestSolid = 127;
constexpr std::size_t kMostWords = 255;
constexpr std::size_t kLongestBitString = 255;
}  // namespace

GemLineDecoder::Step GemLineDecoder::decodeLine(std::span<const std::uint8_t> input,
                                                std::span<std::uint8_t> line) {
    Step step;
    // With no room the full-line test below would succeed at once and report line after line
    // without taking input.
    if (line.empty()) {
        step.status = Status::EmptyLine;
        return step;
    }
    while (true) {
        if (state_ == State::Repeat && linePos_ < line.size()) {
            const std::size_t n = std::min(remaining_, line.size() - linePos_);
            if (runBytes_ == 1) {
                std::memset(line.data() + linePos_, pattern_[0], n);
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    // `phase_` outlives the call, so the pattern goes on unbroken in the next
                    // line: 3 words AB CD into a 5-byte line give AB CD AB CD AB, and the next
                    // line starts with CD.
                    line[linePos_ + i] = pattern_[phase_];
                    phase_ = static_cast<std::uint8_t>((phase_ + 1) % runBytes_);
                }
            }
            linePos_ += n;
            remaining_ -= n;
            if (remaining_ == 0) state_ = State::ItemStart;
        } else if (state_ == State::BitString && linePos_ < line.size()) {
            const std::size_t n =
                std::min({remaining_, line.size() - linePos_, input.size() - step.consumed});
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(step.consumed), n,
                        line.begin() + static_cast<std::ptrdiff_t>(linePos_));
            step.consumed += n;
            linePos_ += n;
            remaining_ -= n;
            if (remaining_ == 0) state_ = State::ItemStart;
        }
        // Tested before the input, so a line filled by the last input byte gives LineDone, not
        // NeedInput. `state_` and `remaining_` are left alone, which lets a long run fill further
        // lines even from empty input.
        if (linePos_ >= line.size()) {
            step.status = Status::LineDone;
            step.copies = copies_;
            linePos_ = 0;
            copies_ = 1;
            lineStart_ = true;
            return step;
        }
        if (step.consumed == input.size()) {
            step.status = Status::NeedInput;
            return step;
        }
        const std::uint8_t byte = input[step.consumed++];
        switch (state_) {
            case State::ItemStart:
                if (byte == kPatternRun) {
                    state_ = State::AfterZero;
                } else if (byte == kBitString) {
                    state_ = State::BitStringCount;
                    lineStart_ = false;
                } else {
                    pattern_[0] = (byte & kSolidOnes) != 0 ? 0xFF : 0x00;
                    runBytes_ = 1;
                    phase_ = 0;
                    // Never 0 here, as 0x00 and 0x80 were taken above: 0x85 gives 5 bytes of 0xFF.
                    remaining_ = byte & 0x7F;
                    state_ = State::Repeat;
                    lineStart_ = false;
                }
                break;
            case State::AfterZero:
                if (byte == 0 && lineStart_) {
                    state_ = State::AfterZeroZero;
                } else {
                    patternCount_ = byte;
                    collected_ = 0;
                    state_ = State::PatternBytes;
                }
                // Cleared for a replication too, so a second 00 00 FF n before the line's bytes
                // reads as a pattern run of count 0.
                lineStart_ = false;
                break;
            case State::AfterZeroZero:
                if (byte == kReplicationFlag) {
                    state_ = State::ReplicationCount;
                } else {
                    // Not a replication after all: a pattern run of count 0 whose pattern
                    // begins with this byte.
                    patternCount_ = 0;
                    pattern_[0] = byte;
                    collected_ = 1;
                    // A one-byte pattern is complete with this byte; a two-byte one takes another,
                    // and then the count of 0 makes it write nothing.
                    state_ = collected_ == patternBytes_ ? State::ItemStart : State::PatternBytes;
                }
                break;
            case State::ReplicationCount:
                // Ranges from 1 to 256, one more than a byte holds; it waits in `copies_` until
                // the line is full.
                copies_ = static_cast<std::uint16_t>(byte + 1);
                state_ = State::ItemStart;
                break;
            case State::PatternBytes:
                pattern_[collected_++] = byte;
                if (collected_ == patternBytes_) {
                    runBytes_ = patternBytes_;
                    phase_ = 0;
                    remaining_ = std::size_t{patternCount_} * patternBytes_;
                    state_ = remaining_ != 0 ? State::Repeat : State::ItemStart;
                }
                break;
            case State::BitStringCount:
                remaining_ = byte;
                state_ = remaining_ != 0 ? State::BitString : State::ItemStart;
                break;
            case State::Repeat:
            case State::BitString:
                // Only reached with the line full or the input used up, both handled above.
                break;
        }
    }
}

namespace {

std::uint16_t wordAt(std::span<const std::uint8_t> row, std::size_t i) {
    return static_cast<std::uint16_t>(row[i] << 8 | row[i + 1]);
}

// Whether a run the encoder would take can start at `i`, by the stricter test that ends a bit
// string: a word equal to the next word that is 0x0000, 0xFFFF or also equal to the word after.
bool runStartsAt(std::span<const std::uint8_t> row, std::size_t i) {
    if (i + 4 > row.size()) return false;
    // Two whole words are compared, so 41 00 00 00 42 stays in a bit string, although three zeros
    // at the start of an item make a solid run.
    const std::uint16_t word = wordAt(row, i);
    if (wordAt(row, i + 2) != word) return false;
    if (word == 0x0000 || word == 0xFFFF) return true;
    return i + 6 <= row.size() && wordAt(row, i + 4) == word;
}

}  // namespace

std::optional<std::size_t> encodeGemRow(std::span<const std::uint8_t> row,
                                        std::span<std::uint8_t> output) {
    // The one check on space; the writes below rely on it. 300 bytes without runs become bit
    // strings of 255 and 45, which take 304 bytes against a bound of 306.
    if (output.size() < gemRowBound(row.size())) return std::nullopt;
    const std::size_t n = row.size();
    std::size_t in = 0;
    std::size_t out = 0;
    auto bitString = [&](std::size_t count) {
        output[out++] = kBitString;
        output[out++] = static_cast<std::uint8_t>(count);
        std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(in), count,
                    output.begin() + static_cast<std::ptrdiff_t>(out));
        out += count;
        in += count;
    };
    while (in < n) {
        const std::size_t left = n - in;
        // Also keeps the reads up to `in + 2` below inside the row. A row of 130 zero bytes ends
        // here: 7F for 127 of them, then 80 03 00 00 00.
        if (left <= 3) {
            bitString(left);
            break;
        }
        const std::uint8_t first = row[in];
        if ((first == 0x00 || first == 0xFF) && row[in + 1] == first && row[in + 2] == first) {
            std::size_t run = 3;
            while (run < left && run < kLongestSolid && row[in + run] == first) ++run;
            output[out++] = static_cast<std::uint8_t>((first == 0xFF ? kSolidOnes : 0) | run);
            in += run;
            continue;
        }
        const std::uint16_t word = wordAt(row, in);
        if (left >= 6 && wordAt(row, in + 2) == word && wordAt(row, in + 4) == word) {
            std::size_t words = 3;
            // An odd last byte stays out of the run: 12 34 12 34 12 34 12 gives 00 03 12 34, then
            // 80 01 12.
            while (words < kMostWords && 2 * words + 2 <= left &&
                   wordAt(row, in + 2 * words) == word) {
                ++words;
            }
            output[out++] = kPatternRun;
            output[out++] = static_cast<std::uint8_t>(words);
            output[out++] = row[in];
            output[out++] = row[in + 1];
            in += 2 * words;
            continue;
        }
        std::size_t count = 1;
        while (in + count < n && count < kLongestBitString) {
            if (n - (in + count) <= 4) {
                // The cap can still split the tail: with 257 bytes left and no run among them, 255
                // go now and 2 in the next round.
                count = std::min(left, kLongestBitString);
                break;
            }
            if (runStartsAt(row, in + count)) break;
            ++count;
        }
        bitString(count);
    }
    return out;
}

}  // namespace talven::coding
