#pragma once
// The run-length code of ZSoft PC Paintbrush files (the PCX technical reference, "encoding"
// 1). A byte whose top two bits are set (0xC0 to 0xFF) is a count in its low six bits, 0 to
// 63, and the byte after it is written that many times; any other byte stands for itself. The
// code carries bytes in the page's own sense: a set bit is a white pel, both in the file and in
// the page.
//
// The decoder is a state object fed input in pieces of any size and writing into output space
// of any size; a count byte whose value byte is still to come, or a run that did not fit, is
// carried over to the next call, so a run may run past the end of a row into the next one. A
// count of 0 writes nothing and still takes its value byte. The encoder codes one row at a time
// as the system's PCX writer does: runs never cross the row's end, a run of 2 to 63 equal bytes
// is a count byte and the value, longer runs are cut into runs of 63, and a single byte stands
// for itself only when it is 0x3F or less; from 0x40 up it is written as a run of one (0xC1 and
// the byte), which covers the bytes 0xC0 and above that could not stand for themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven::coding {

class PcxRunDecoder {
public:
    struct Step {
        std::size_t consumed = 0;  // input bytes used
        std::size_t produced = 0;  // output bytes written from the start of `output`
    };

    // Decodes until the input is used up or the output is full, whichever comes first.
    Step decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    // True while a count byte waits for its value or a run is not yet written out.
    bool inRun() const { return awaitingValue_ || remaining_ != 0; }

    void reset() { *this = PcxRunDecoder(); }

private:
    bool awaitingValue_ = false;
    std::uint8_t count_ = 0;
    std::uint8_t value_ = 0;
    std::size_t remaining_ = 0;
};

// The largest coded size of a row of `rowBytes` bytes: every byte a run of one.
constexpr std::size_t pcxRowBound(std::size_t rowBytes) {
    return 2 * rowBytes;
}

// Codes one row into `output`. Returns the number of bytes written, or nothing (and writes
// nothing) when `output` is smaller than pcxRowBound(row.size()).
std::optional<std::size_t> encodePcxRow(std::span<const std::uint8_t> row,
                                        std::span<std::uint8_t> output);

}  // namespace talven::coding
