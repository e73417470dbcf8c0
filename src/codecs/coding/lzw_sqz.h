#pragma once
// The LZW code of the system's own SQZ pictures. Codes are 9 to 12 bits wide, packed least
// significant bit first (each code fills a byte from bit 0 up, then the next byte); code 256
// clears the table, 257 ends the data, 0 to 255 are single bytes and 258 up are table entries
// (a known code plus one byte). The stream starts with a clear code and ends with the end code,
// the last byte padded with zero bits. The code carries page bytes unchanged (a set bit is a
// white pel).
//
// Writer: after each code it writes, the code it has just assigned (4,096 when the table was
// full and none was) is compared with the width's limit: below 12 bits the width grows, at 12
// bits a clear code follows and the table starts again. The writer's table is a tree of 4,096
// entries (first child, next sibling, byte), searched along the siblings; it finds each string
// the writer looks for, so the codes written depend on the input alone. Reader: a code not yet
// defined is the previous string plus its own first byte; after each entry it adds the width
// grows when the next free code reaches the limit, so reader and writer widen between the same
// two codes. The reader stops with an error at a code beyond the next free code, or a table
// code right after a clear; once the table is full it adds nothing until a clear code.
//
// Both sides work on pieces of any size: the encoder on the rows as they are fetched, the
// decoder on input chunks and output space of any size, holding a string over to the next call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codecs/coding/lzw_decoder.h"
#include "codecs/coding/lzw_encoder.h"

namespace talven::coding {

class SqzLzwEncoder {
public:
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
    };

    // Codes bytes while the output has room for the codes one byte can give; stops with fewer
    // than kRoomPerByte bytes of output left.
    static constexpr std::size_t kRoomPerByte = 4;
    Step encode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> output);

    // Writes the current string's code, the end code and the last partial byte. Returns the
    // bytes written, or nothing (writing nothing) with less than kFinishRoom bytes of output.
    static constexpr std::size_t kFinishRoom = 8;
    std::optional<std::size_t> finish(std::span<std::uint8_t> output);

private:
    void restart();
    void put(std::uint16_t code, std::span<std::uint8_t> output, std::size_t& out) {
        packer_.put(code, codeSize_, output, out);
    }

    bool started_ = false;
    int current_ = -1;
    unsigned codeSize_ = 9;
    std::uint16_t sizeLimit_ = 512;
    std::uint16_t nextCode_ = 258;
    LzwCodePacker packer_;
    LzwStringTree tree_;
};

// SQZ's rules for the shared decoder: 9 bits after a clear, least significant bit first, the
// width growing when the next free code reaches 2^width.
inline constexpr LzwCodeRules kSqzLzwRules{256, 9, LzwBitOrder::LeastSignificantFirst, false};

class SqzLzwDecoder : public LzwDecoder {
public:
    SqzLzwDecoder() : LzwDecoder(kSqzLzwRules) {}
};

}  // namespace talven::coding
