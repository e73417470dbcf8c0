#pragma once
// What the LZW encoders of GIF and of the SQZ pictures share: the string table as a tree, and
// codes packed least significant bit first (each code fills a byte from bit 0 up, then the next
// byte). When codes widen and when the table starts again are each format's own.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talven::coding {

// Each code's first child and each child's next sibling, searched along the siblings, so that
// every string looked for is found. Codes up to 255 are the single values; no entry is code 0.
class LzwStringTree {
public:
    static constexpr std::size_t kTableSize = 4096;

    // The code of `parent`'s string plus `value`; 0 when the table has none.
    std::uint16_t find(std::uint16_t parent, std::uint8_t value) const {
        std::uint16_t child = firstChild_[parent];
        while (child != 0 && value_[child] != value) child = nextSibling_[child];
        return child;
    }
    // Makes `code` the string of `parent` plus `value`.
    void add(std::uint16_t code, std::uint16_t parent, std::uint8_t value) {
        value_[code] = value;
        firstChild_[code] = 0;
        nextSibling_[code] = firstChild_[parent];
        firstChild_[parent] = code;
    }
    // Empties the table: the single values lose every string that grew from them.
    void clear() { std::fill_n(firstChild_.begin(), 256, std::uint16_t{0}); }

private:
    std::array<std::uint16_t, kTableSize> firstChild_{};
    std::array<std::uint16_t, kTableSize> nextSibling_{};
    std::array<std::uint8_t, kTableSize> value_{};
};

class LzwCodePacker {
public:
    // Appends a code `width` bits wide; the bytes it completes go to output[out] on.
    void put(std::uint16_t code, unsigned width, std::span<std::uint8_t> output, std::size_t& out) {
        bits_ |= std::uint32_t{code} << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            output[out++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }
    // Writes the last partial byte, padded with zero bits.
    void flush(std::span<std::uint8_t> output, std::size_t& out) {
        if (bitCount_ == 0) return;
        output[out++] = static_cast<std::uint8_t>(bits_);
        bits_ = 0;
        bitCount_ = 0;
    }

private:
    std::uint32_t bits_ = 0;
    unsigned bitCount_ = 0;
};

}  // namespace talven::coding
