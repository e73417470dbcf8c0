#pragma once
// PackBits, the byte-oriented run-length code of the Macintosh (Apple Technical Note TN1023)
// that TIFF adopted as compression 32773 (TIFF 6.0 section 9). A flag byte n, read as a signed
// number, announces either n + 1 literal bytes (n = 0..127) or one byte repeated 1 − n times
// (n = −1..−127); n = −128 is no operation in the published definition. The code is blind to
// pel sense: bytes go through as they are, and the formats whose files store 1 for black
// (MacPaint, and the system's TIFF PackBits reading) invert around these calls.
//
// The decoder is a small state object: feed it input in pieces of any size and give it output
// space of any size; a packet cut short by either end is carried over to the next call, so one
// decoder serves a whole strip or file. The encoder packs one row at a time, never across the
// row's end, with the system's writer choices: runs of 2 to 128 equal bytes become repeat
// packets (a pair of equal bytes too, never joined into a literal), every other byte goes into
// literal packets of up to 128 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven::coding {

// What a flag byte of −128 (0x80) means to a reader. The published definition skips it, and so
// does the TIFF reader, as TIFF 6.0 asks; the MacPaint reader takes it as a repeat of 129
// copies of the next byte. The system's writers never emit it.
enum class PackBitsFlag80 : std::uint8_t { NoOperation, RepeatOf129 };

class PackBitsDecoder {
public:
    explicit PackBitsDecoder(PackBitsFlag80 flag80 = PackBitsFlag80::NoOperation)
        : flag80_(flag80) {}

    struct Step {
        std::size_t consumed = 0;  // input bytes used, whole or as part of the packet in hand
        std::size_t produced = 0;  // output bytes written from the start of `output`
    };

    // Decodes until the input is used up or the output is full, whichever comes first.
    Step decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    // True while a packet is unfinished: a file that ends here was cut short.
    bool inPacket() const { return state_ != State::Flag; }

    // Gives up the rest of the packet in hand, for readers whose rows end where their byte
    // count ends: an unfinished repeat is forgotten, the remaining bytes of a literal packet
    // are skipped in the input that follows.
    void dropPacket();

    void reset() { *this = PackBitsDecoder(flag80_); }

private:
    enum class State : std::uint8_t { Flag, RepeatValue, Repeat, Literal, SkipLiteral };
    PackBitsFlag80 flag80_;
    State state_ = State::Flag;
    std::size_t remaining_ = 0;  // bytes still to write (Repeat, Literal) or skip (SkipLiteral)
    std::uint8_t value_ = 0;
};

// The largest packed size of a row of `rowBytes` bytes. Each literal packet costs a flag byte,
// and all but the last are followed by a repeat of at least two bytes: one byte more for every
// three, at worst (a byte, a pair, a byte, a pair...).
constexpr std::size_t packBitsRowBound(std::size_t rowBytes) {
    return rowBytes + rowBytes / 3 + 1;
}

// Packs one row into `output`. Returns the number of bytes written, or nothing (and writes
// nothing) when `output` is smaller than packBitsRowBound(row.size()).
std::optional<std::size_t> encodePackBitsRow(std::span<const std::uint8_t> row,
                                             std::span<std::uint8_t> output);

}  // namespace talven::coding
