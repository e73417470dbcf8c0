#pragma once
// The page bytes of one picture row from its count bytes, each count shifted right by the
// colour shift first (v). One plane: a pel is set when v is odd, or, with the dither, when an
// accumulator of v mod 16 (0 at the row's start) passes 15 (16 is then taken off it). Four
// planes: bit k of v goes to page row k of the picture row's four. Pels are packed eight to a
// byte, the first in the most significant bit.

#include <cstdint>
#include <span>

namespace talven {

enum class Dither : std::uint8_t { Off, On };

struct ColourMapping {
    std::uint8_t shift = 0;  // 0 … 4
    Dither dither = Dither::Off;
    int planes = 1;  // 1 or 4
};

// `counts` holds 8 × n bytes; `rows` holds planes × n bytes, the page rows one after another.
void mapColours(std::span<const std::uint8_t> counts, const ColourMapping& mapping,
                std::span<std::uint8_t> rows);

}  // namespace talven
