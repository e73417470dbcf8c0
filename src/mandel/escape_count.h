#pragma once
// The escape count of one point c = (P, Q) of the complex plane: z starts at 0 and goes through
// z = z² + c, x² and y² of each new z being tested against the modulus on their integer words
// (each a signed 16-bit comparison, as is that of x² + y²). The count is what remains of the
// iteration limit on the pass that escapes, or 0 when no pass does.
//
// The kernels work on the packed form of Fixed48 (sign × magnitude in a signed 64-bit number)
// and give exactly the counts of the Fixed48 operations: every sum, product and square is the
// one fixedAdd, fixedMultiply and fixedDouble would give, wrap-around of the integer word
// included.

#include <cstdint>
#include <span>

namespace talven {

struct EscapeLimits {
    // The integer word of Iter: the iteration limit, 0 standing for 65536 passes.
    std::uint16_t iter = 0;
    // The integer word of Modulus, compared as a signed number.
    std::int16_t modulus = 0;

    std::uint32_t passes() const { return iter == 0 ? 65536u : iter; }
};

// The exact packed operations, one for one with the Fixed48 ones.
std::int64_t packedAdd(std::int64_t a, std::int64_t b);
std::uint64_t productMagnitude(std::uint64_t a, std::uint64_t b);
std::uint64_t squareMagnitude(std::uint64_t a);

// The escape count of one point, computed plainly.
std::uint16_t escapeCount(std::int64_t p, std::int64_t q, const EscapeLimits& limits);

enum class EscapeKernel : std::uint8_t {
    Scalar,  // one point at a time
    Avx512,  // sixteen points at a time in AVX-512 registers (with IFMA)
};

bool kernelAvailable(EscapeKernel kernel);
// The fastest kernel this processor runs.
EscapeKernel bestEscapeKernel();

// The counts of the pels `pels` of one picture row: pel i is the point (rowP[i], q), and its
// count goes to counts[i]. Every kernel gives the same counts.
void escapeCounts(EscapeKernel kernel, std::span<const std::int64_t> rowP, std::int64_t q,
                  std::span<const std::uint16_t> pels, std::span<std::uint16_t> counts,
                  const EscapeLimits& limits);

}  // namespace talven
