#pragma once
// The variable-length LZW code of GIF image data (GIF89a, section 22 and appendix F). With a
// minimum code size m the codes 0 to 2^m − 1 are pel values, 2^m is the clear code and
// 2^m + 1 the end code (the clear code is capped at 256 for the odd file with m above 8);
// table entries follow from 2^m + 2. Codes start m + 1 bits wide and grow by one bit when the
// next free code reaches 2^width, up to 12 bits; codes are packed least significant bit first.
// A code equal to the next free code (the KwKwK case) is the previous string plus its own
// first pel. Once the table holds 4,096 codes no entries are added until a clear code comes
// (the deferred clear). The code carries colour indices, one byte per pel, without sense: how
// they become page bits is the GIF reader's business.
//
// The LZW data sits in the file in sub-blocks (a length byte of 1 to 255, then that many
// bytes, until a zero length); GifSubBlockReader takes that framing off, frameSubBlocks puts it
// on. The decoder and encoder work on the bare code stream, in pieces of any size, with output
// space of any size: a string that does not fit is held over to the next call. The decoder
// stops with an error at a code that cannot be in the table (beyond the next free code, or a
// table code with no string before it). The system reads GIF and writes none; the encoder
// makes the usual choices, for writers and for tests of the reader: a clear code first, and a
// clear code when the table is full, or else (on request) codes of the full table to the end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven::coding {

class GifLzwDecoder {
public:
    // Minimum code sizes of 1 to 11 are taken; any other gives BadCodeSize at once.
    explicit GifLzwDecoder(unsigned minCodeSize);

    enum class Status : std::uint8_t {
        NeedInput,    // the input is used up; feed more
        OutputFull,   // the output is full; call again with more space
        Ended,        // the end code came; nothing more is decoded
        BadCode,      // a code that is not in the table; nothing more is decoded
        BadCodeSize,  // the minimum code size is unusable
    };
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        Status status = Status::NeedInput;
    };

    // Bits of a code not yet complete are held over to the next call and count as consumed:
    // NeedInput always means that the whole input was taken.
    Step decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

private:
    static constexpr std::size_t kTableSize = 4096;
    static constexpr int kNoCode = -1;
    void clearTable();
    void pushString(std::uint16_t code);

    unsigned minCodeSize_;
    std::uint16_t clearCode_;
    std::uint16_t endCode_;
    unsigned codeSize_ = 0;
    std::uint16_t nextCode_ = 0;
    int previous_ = kNoCode;
    std::uint8_t previousFirst_ = 0;  // first pel of the previous code's string
    std::uint32_t bits_ = 0;
    unsigned bitCount_ = 0;
    Status stopped_ = Status::NeedInput;  // Ended, BadCode or BadCodeSize once it stops
    std::array<std::uint16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    std::array<std::uint8_t, kTableSize + 1> stack_{};  // a string, last pel at the bottom
    std::size_t stackSize_ = 0;
};

enum class GifTableFull : std::uint8_t { Clear, KeepCoding };

class GifLzwEncoder {
public:
    // Minimum code sizes of 2 to 8, as GIF allows; other values are taken as the nearest.
    // Pel values keep only their low `minCodeSize` bits.
    explicit GifLzwEncoder(unsigned minCodeSize, GifTableFull tableFull = GifTableFull::Clear);

    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
    };

    // Codes pels while the output has room for the codes one pel can give; stops with fewer
    // than kRoomPerPel bytes of output left.
    static constexpr std::size_t kRoomPerPel = 4;
    Step encode(std::span<const std::uint8_t> pels, std::span<std::uint8_t> output);

    // Writes the last string, the end code and the last partial byte. Returns the bytes
    // written, or nothing (writing nothing) with less than kFinishRoom bytes of output.
    static constexpr std::size_t kFinishRoom = 8;
    std::optional<std::size_t> finish(std::span<std::uint8_t> output);

private:
    static constexpr std::size_t kTableSize = 4096;
    void put(std::uint16_t code, std::span<std::uint8_t> output, std::size_t& out);
    void clearTable();

    unsigned minCodeSize_;
    GifTableFull tableFull_;
    std::uint16_t clearCode_;
    unsigned codeSize_ = 0;
    std::uint16_t nextCode_ = 0;
    bool started_ = false;
    int current_ = -1;
    std::uint32_t bits_ = 0;
    unsigned bitCount_ = 0;
    // The string table as a tree: each code's first child, each child's next sibling.
    std::array<std::uint16_t, kTableSize> firstChild_{};
    std::array<std::uint16_t, kTableSize> nextSibling_{};
    std::array<std::uint8_t, kTableSize> lastByte_{};
};

// Takes the sub-block framing off GIF image data.
class GifSubBlockReader {
public:
    enum class Status : std::uint8_t { NeedInput, OutputFull, Terminator };
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        Status status = Status::NeedInput;
    };
    // Copies data bytes until the input is used up, the output is full or the zero-length
    // block that ends the data was read (it is consumed; the bytes after it are not).
    Step unframe(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

private:
    std::size_t blockLeft_ = 0;
    bool ended_ = false;
};

enum class GifBlockEnd : std::uint8_t { Terminator, None };

// The framed size of `dataBytes` bytes of data, with the terminator.
constexpr std::size_t gifSubBlocksBound(std::size_t dataBytes) {
    return dataBytes + (dataBytes + 254) / 255 + 1;
}

// Frames `data` as sub-blocks of 255 bytes (the last one shorter), then the zero-length
// terminator unless GifBlockEnd::None asks for more pieces to follow (whose data is then best
// given in multiples of 255 bytes). Returns the bytes written, or nothing when `output` is
// smaller than gifSubBlocksBound(data.size()).
std::optional<std::size_t> frameSubBlocks(std::span<const std::uint8_t> data,
                                          std::span<std::uint8_t> output,
                                          GifBlockEnd end = GifBlockEnd::Terminator);

}  // namespace talven::coding
