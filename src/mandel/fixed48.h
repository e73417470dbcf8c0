#pragma once
// Fixed48 arithmetic: a sign and a 48-bit magnitude of three 16-bit words (integer, fraction
// high, fraction low), worked word by word as the generator's 16-bit code does it. Carries out
// of the integer word are lost; a product keeps only the terms of the partial products down to
// the fraction's low word, and rounds the two that reach below it.

#include <cstdint>
#include <span>

#include "mandel/mandel_state.h"

namespace talven {

// The magnitude as one number: integer × 2^32 + fraction high × 2^16 + fraction low.
std::uint64_t magnitudeOf(const Fixed48& value);
Fixed48 fixedFromMagnitude(std::uint64_t magnitude, bool negative);
bool isNegative(const Fixed48& value);
// Whether a number counts as entered: its integer or fraction words are not all zero.
bool isEntered(const Fixed48& value);

// A + B: equal signs add the magnitudes; different signs subtract B's magnitude from A's and,
// when that borrows, take the two's complement and B's sign.
Fixed48 fixedAdd(const Fixed48& a, const Fixed48& b);
// A − B: A + B with B's sign turned round.
Fixed48 fixedSubtract(const Fixed48& a, const Fixed48& b);
// A × B from the partial products of the words: I·I, I·H + H·I, I·L + H·H + L·I, and the high
// words of H·L and L·H, each rounded by adding 7FFFh to its low word. L·L plays no part.
Fixed48 fixedMultiply(const Fixed48& a, const Fixed48& b);
// The magnitude shifted left by one bit.
Fixed48 fixedDouble(const Fixed48& value);
// The magnitude divided by `count`, rounded by the next quotient word; the sign is kept. A
// count of 0 gives a zero magnitude (the callers never divide by 0).
Fixed48 fixedDivide(const Fixed48& value, std::uint16_t count);
// A whole number: its magnitude in the integer word (16-bit), zero fraction.
Fixed48 fixedFromInteger(std::int32_t value);

// The stored nine bytes: the sign byte, then the extension, integer and fraction words
// (little-endian words).
void storeFixed(const Fixed48& value, std::span<std::uint8_t, Fixed48::kStoredBytes> bytes);
Fixed48 loadFixed(std::span<const std::uint8_t, Fixed48::kStoredBytes> bytes);

// The packed form the fast kernels compute with: sign × magnitude in one signed 64-bit number.
// A zero loses its sign, which nothing in a picture can tell apart.
std::int64_t packedFixed(const Fixed48& value);
Fixed48 unpackedFixed(std::int64_t packed);

}  // namespace talven
