#pragma once
// The LZW decoding that GIF, TIFF compression 5 and the SQZ pictures share: a string table of
// 4,096 codes, codes up to 12 bits wide, a clear code that empties the table and an end code
// right after it, table entries from the code after the end code. Codes below the clear code
// are single values. Each table entry is an earlier code's string plus one value; a code equal
// to the next free code (the KwKwK case) is the previous string plus its own first value. Once
// the table holds 4,096 codes no entries are added until a clear code comes.
//
// What differs between the formats are small rules, given as an LzwCodeRules: where the clear
// code is, how wide codes are after a clear, whether codes are packed from the least or the
// most significant bit of each byte, and whether the width grows when the next free code
// reaches 2^width (GIF, SQZ) or one code earlier, at 2^width − 1 (TIFF).
//
// The decoder takes input in pieces of any size and output space of any size: a string that
// does not fit is held over to the next call. It stops with an error at a code that cannot be
// in the table (beyond the next free code, or a table code with no string before it).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talven::coding {

enum class LzwBitOrder : std::uint8_t { LeastSignificantFirst, MostSignificantFirst };

struct LzwCodeRules {
    std::uint16_t clearCode = 256;  // the end code is the next one, table entries follow
    unsigned firstCodeSize = 9;     // bits of a code after a clear
    LzwBitOrder bitOrder = LzwBitOrder::LeastSignificantFirst;
    bool earlyChange = false;  // the width grows at 2^width − 1 instead of 2^width
};

class LzwDecoder {
public:
    static constexpr unsigned kMaxCodeSize = 12;
    static constexpr std::size_t kTableSize = std::size_t{1} << kMaxCodeSize;

    enum class Status : std::uint8_t {
        NeedInput,    // the input is used up; feed more
        OutputFull,   // the output is full; call again with more space
        Ended,        // the end code came; nothing more is decoded
        BadCode,      // a code that is not in the table; nothing more is decoded
        BadCodeSize,  // the rules are unusable (a GIF minimum code size out of range)
    };
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        Status status = Status::NeedInput;
    };

    // Rules whose codes could not fit 12 bits give BadCodeSize at once.
    explicit LzwDecoder(const LzwCodeRules& rules);

    // Bits of a code not yet complete are held over to the next call and count as consumed:
    // NeedInput always means that the whole input was taken.
    Step decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    // Starts again on a new stream (the next TIFF strip), with nothing held over.
    void reset();

private:
    static constexpr int kNoCode = -1;
    void clearTable();
    Step run(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
    // Writes the string of a defined code, `length` values, to `to`: copied from where this
    // call's output already holds it, else walked from the table.
    void writeString(std::uint16_t code, std::uint16_t length, std::uint8_t* to,
                     std::span<const std::uint8_t> written) const;
    std::uint16_t stringLength(std::uint16_t code) const {
        return code < firstEntry_ ? 1 : length_[code];
    }

    LzwCodeRules rules_;
    std::uint16_t endCode_;
    std::uint16_t firstEntry_;
    unsigned codeSize_ = 0;
    std::uint16_t nextCode_ = 0;
    std::uint32_t widenAt_ = 0;  // the next free code at which the width grows
    int previous_ = kNoCode;
    std::uint8_t previousFirst_ = 0;  // first value of the previous code's string
    std::uint32_t bits_ = 0;
    unsigned bitCount_ = 0;
    Status stopped_ = Status::NeedInput;  // Ended, BadCode or BadCodeSize once it stops
    std::array<std::uint16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    std::array<std::uint16_t, kTableSize> length_{};
    // Where strings stand in the output, as positions in everything decoded since the start:
    // each entry's string (the previous string and the first value after it, when both went
    // straight to the output), the previous code's string, and this call's first position.
    static constexpr std::uint64_t kNowhere = ~std::uint64_t{0};
    std::array<std::uint64_t, kTableSize> at_{};
    std::uint64_t previousAt_ = kNowhere;
    std::uint64_t total_ = 0;
    // A string that did not fit the output, waiting from heldAt_ to its end.
    std::array<std::uint8_t, kTableSize> held_{};
    std::size_t heldAt_ = 0;
    std::size_t heldEnd_ = 0;
};

}  // namespace talven::coding
