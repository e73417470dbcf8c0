#pragma once
// The scan-line code of Digital Research GEM bit images (GEM IMG), as Digital Research
// documented the bit image file format for GEM and as the file-format literature repeats it.
// A line is a sequence of items until its bytes are complete:
//   00 00 FF n        vertical replication: the line that follows stands n + 1 times (the
//                     system's readers place it once and then n more copies);
//   00 n p            a pattern run: the pattern p (2 bytes when the header's pattern length
//                     is 2, one byte for any other length) written n times;
//   80 n b...         a bit string: the n bytes b copied;
//   any other byte c  a solid run of c & 0x7F bytes, 0xFF when bit 7 is set, 0x00 when clear.
// The coder works in GEM's own sense, a set bit is a black pel; GEM readers and writers invert
// every byte between it and the page, where a set bit is white. Vertical replication is an item
// only at the start of a line; anywhere else 00 00 is a pattern run of count 0.
//
// The decoder delivers one line at a time into a caller's line buffer and is fed input in
// pieces of any size: when the input runs out it says so and takes the rest on the next call,
// given the same line buffer. An item that runs past the end of a line goes on at the start of
// the next one, as the byte stream does in the file. The encoder codes one row on its own
// (never with vertical replication) with the system's GEM writer choices:
//   - 3 or fewer bytes left: a bit string of them;
//   - 3 or more equal bytes starting with a word 0x0000 or 0xFFFF: a solid run of all of them,
//     at most 127;
//   - a word repeated at least 3 times: a pattern run of all the repeats, at most 255 words,
//     never past the row's end;
//   - otherwise a bit string gathered (at most 255 bytes) up to the next place where a run can
//     start (a word equal to the next word that is 0x0000, 0xFFFF or also equal to the word
//     after it) or the row's end; once 4 or fewer bytes of the row remain they all join it.
// Its pattern runs are word patterns: the header's pattern length is 2.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven::coding {

class GemLineDecoder {
public:
    // `headerPatternLength` is the header's pattern length in bytes, taken as it stands.
    explicit GemLineDecoder(std::uint16_t headerPatternLength)
        : patternBytes_(headerPatternLength == 2 ? 2 : 1) {}

    enum class Status : std::uint8_t {
        LineDone,   // `line` is complete and stands `copies` times
        NeedInput,  // the input is used up: call again with more input and the same line
        EmptyLine,  // a line of no bytes cannot be decoded
    };
    struct Step {
        std::size_t consumed = 0;
        Status status = Status::NeedInput;
        std::uint16_t copies = 1;  // 1, or n + 1 after a vertical replication of n
    };

    Step decodeLine(std::span<const std::uint8_t> input, std::span<std::uint8_t> line);

    void reset() { *this = GemLineDecoder(patternBytes_); }

private:
    enum class State : std::uint8_t {
        ItemStart,
        AfterZero,         // 00 read
        AfterZeroZero,     // 00 00 read at the start of a line
        ReplicationCount,  // 00 00 FF read at the start of a line
        PatternBytes,      // 00 n read, pattern bytes to come
        BitStringCount,    // 80 read
        Repeat,            // writing a solid or pattern run
        BitString,         // copying bit-string bytes
    };
    std::uint8_t patternBytes_;
    State state_ = State::ItemStart;
    bool lineStart_ = true;  // no item begun in this line yet
    std::uint16_t copies_ = 1;
    std::size_t linePos_ = 0;
    std::array<std::uint8_t, 2> pattern_{};
    std::uint8_t runBytes_ = 1;  // bytes in `pattern_` the run cycles through
    std::uint8_t phase_ = 0;
    std::uint8_t collected_ = 0;
    std::uint8_t patternCount_ = 0;
    std::size_t remaining_ = 0;
};

// The largest coded size of a row of `rowBytes` bytes.
constexpr std::size_t gemRowBound(std::size_t rowBytes) {
    return rowBytes + 2 * (rowBytes / 255 + 2);
}

// Codes one row into `output`. Returns the number of bytes written, or nothing (and writes
// nothing) when `output` is smaller than gemRowBound(row.size()).
std::optional<std::size_t> encodeGemRow(std::span<const std::uint8_t> row,
                                        std::span<std::uint8_t> output);

}  // namespace talven::coding
