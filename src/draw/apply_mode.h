#pragma once
// The six ways DRAW APPLY offers of laying a pel of the fill pattern into the page. Every pel
// the drawing commands lay goes through one rule: modes 0 and 3 clear the pel first, modes 3 to
// 5 invert the pattern bit, and the bit is then exclusive-ored in by modes 1 and 4 and ored in
// by all the others.

#include <cstdint>

namespace talven {

enum class ApplyMode : std::uint8_t {
    Punch = 0,     // PUNCH: p := s
    Xor = 1,       // XOR: p := p XOR s
    Or = 2,        // OR: p := p OR s
    NegPunch = 3,  // NEG PU: p := NOT s
    NegXor = 4,    // A-NEGX: p := p XOR (NOT s)
    NegOr = 5,     // B-NEGO: p := p OR (NOT s)
};

// The byte `old` with the pels of `mask` laid by `mode` from the pattern bits of the same pels
// in `pattern`; the pels outside the mask are kept. Any mode value follows the same rule, so a
// stray one is harmless.
constexpr std::uint8_t applyBits(std::uint8_t old, std::uint8_t mask, std::uint8_t pattern,
                                 std::uint8_t mode) {
    const bool clearsFirst = mode == 0 || mode == 3;
    const bool inverts = mode >= 3;
    const bool exclusive = mode == 1 || mode == 4;
    const auto byte = clearsFirst ? static_cast<std::uint8_t>(old & ~mask) : old;
    const auto bits = static_cast<std::uint8_t>((inverts ? ~pattern : pattern) & mask);
    return exclusive ? static_cast<std::uint8_t>(byte ^ bits)
                     : static_cast<std::uint8_t>(byte | bits);
}

// One pel (`mask` has one bit) for pattern bit `s`.
constexpr std::uint8_t applyPel(std::uint8_t old, std::uint8_t mask, bool s, std::uint8_t mode) {
    return applyBits(old, mask, s ? std::uint8_t{0xFF} : std::uint8_t{0}, mode);
}

constexpr std::uint8_t applyPel(std::uint8_t old, std::uint8_t mask, bool s, ApplyMode mode) {
    return applyPel(old, mask, s, static_cast<std::uint8_t>(mode));
}

}  // namespace talven
