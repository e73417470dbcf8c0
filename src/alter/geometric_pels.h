#pragma once
// Pel tables and row kernels shared by the geometric alterations. Pels are reversed, halved and
// doubled a whole byte at a time through 256-entry tables: bit reversal for MIRROR, the four
// even pels of a byte (0, 2, 4, 6) for SHRINK and THIN, and a byte's eight pels doubled into a
// 16-bit pair for WIDEN and DOUBLE. The leftmost pel of a byte is its most significant bit.

#include <array>
#include <cstdint>

namespace talven {

// A byte with its pels in the opposite order.
inline constexpr std::array<std::uint8_t, 256> kReversedPels = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1) << (7 - bit);
        t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// Pels 0, 2, 4 and 6 of a byte, as the low four bits (pel 0 in bit 3).
inline constexpr std::array<std::uint8_t, 256> kEvenPels = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int k = 0; k < 4; ++k) r |= ((v >> (7 - 2 * k)) & 1) << (3 - k);
        t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// Pels a0 … a7 of a byte as a0 a0 a1 a1 … a7 a7: the high byte is the left half.
inline constexpr std::array<std::uint16_t, 256> kDoubledPels = [] {
    std::array<std::uint16_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1) * (3 << (2 * bit));
        t[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(r);
    }
    return t;
}();

// Reverses `width` bytes in place, pels included.
void reverseRow(std::uint8_t* row, int width);

// Writes width div 2 bytes into `dest`: byte k is the even pels of source bytes 2k and 2k + 1.
// With `clear` every source byte read is set to 0 just after reading. `dest` may be `source`
// (each output byte lies at or left of the bytes it is made from).
void halveRow(std::uint8_t* dest, std::uint8_t* source, int width, bool clear);

// Writes 2·width bytes into `dest`: source byte k, its pels doubled, becomes bytes 2k and
// 2k + 1. Runs from the right, so `dest` may be `source`.
void doubleRow(std::uint8_t* dest, const std::uint8_t* source, int width);

}  // namespace talven
