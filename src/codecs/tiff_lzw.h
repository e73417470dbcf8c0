#pragma once
// The LZW code of TIFF compression 5 (TIFF 6.0 section 13). Codes are packed most significant
// bit first; 256 is the clear code, 257 the end of information, table entries follow from
// 258. Codes start 9 bits wide and widen one code earlier than in GIF: the width grows when
// the next free code reaches 2^width − 1 (511, 1023, 2047), up to 12 bits. A code equal to the
// next free code is the previous string plus its own first byte. Each strip is coded on its
// own and begins with a clear code; once the table holds 4,096 codes no entries are added.
// The bytes that come out are the strip's rows as they would be stored uncompressed, with no
// sense of their own.
//
// The decoder takes input in pieces of any size and output space of any size: a string that
// does not fit is held over to the next call. It stops at a code that cannot be in the table.
// The bit-reversed variant of early writers (data starting 00h 01h) is not this code and stops
// at once or decodes to nothing useful.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talven {

class TiffLzwDecoder {
public:
    enum class Status : std::uint8_t {
        NeedInput,   // the input is used up; feed more
        OutputFull,  // the output is full; call again with more space
        Ended,       // the end of information came; nothing more is decoded
        BadCode,     // a code that is not in the table; nothing more is decoded
    };
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        Status status = Status::NeedInput;
    };

    // Bits of a code not yet complete are held over to the next call and count as consumed:
    // NeedInput always means that the whole input was taken.
    Step decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    // Starts again, for the next strip.
    void reset();

private:
    static constexpr std::size_t kTableSize = 4096;
    static constexpr int kNoCode = -1;
    void clearTable();
    void pushString(std::uint16_t code);

    unsigned codeSize_ = 9;
    std::uint16_t nextCode_ = 258;
    int previous_ = kNoCode;
    std::uint8_t previousFirst_ = 0;
    std::uint32_t bits_ = 0;
    unsigned bitCount_ = 0;
    Status stopped_ = Status::NeedInput;  // Ended or BadCode once it stops
    std::array<std::uint16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    std::array<std::uint8_t, kTableSize + 1> stack_{};  // a string, its first byte on top
    std::size_t stackSize_ = 0;
};

}  // namespace talven
