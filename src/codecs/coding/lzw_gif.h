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

#include "codecs/coding/lzw_decoder.h"
#include "codecs/coding/lzw_encoder.h"

namespace talven::coding {

// GIF's rules for the shared decoder.
LzwCodeRules gifLzwRules(unsigned minCodeSize);

class GifLzwDecoder : public LzwDecoder {
public:
    // Minimum code sizes of 1 to 11 are taken; any other gives BadCodeSize at once.
    explicit GifLzwDecoder(unsigned minCodeSize) : LzwDecoder(gifLzwRules(minCodeSize)) {}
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
    void put(std::uint16_t code, std::span<std::uint8_t> output, std::size_t& out) {
        packer_.put(code, codeSize_, output, out);
    }
    void clearTable();

    unsigned minCodeSize_;
    GifTableFull tableFull_;
    std::uint16_t clearCode_;
    unsigned codeSize_ = 0;
    std::uint16_t nextCode_ = 0;
    bool started_ = false;
    int current_ = -1;
    LzwCodePacker packer_;
    LzwStringTree tree_;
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
