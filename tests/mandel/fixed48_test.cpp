// Fixed48 against a model in 128-bit integers: each operation as the partial-product and
// long-division definitions give it, over seeded random operands and the boundary values where
// the word-wise carries, borrows and signs go wrong first.

#include "mandel/fixed48.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace talven {
namespace {

__extension__ using Int128 = __int128;
constexpr Int128 kModulus48 = Int128{1} << 48;

// A model number: the sign and the magnitude, kept apart so that −0 stays −0.
struct Model {
    bool negative = false;
    Int128 magnitude = 0;
};

Model modelOf(const Fixed48& v) {
    return {v.sign == Fixed48::kNegative, static_cast<Int128>(magnitudeOf(v))};
}

void expectSame(const Fixed48& got, const Model& want, const char* what, const Fixed48& a,
                const Fixed48& b) {
    EXPECT_EQ(static_cast<std::uint64_t>(magnitudeOf(got)),
              static_cast<std::uint64_t>(want.magnitude))
        << what << " of " << std::hex << magnitudeOf(a) << " (sign " << int{a.sign} << ") and "
        << magnitudeOf(b) << " (sign " << int{b.sign} << ")";
    EXPECT_EQ(got.sign, want.negative ? Fixed48::kNegative : Fixed48::kPositive)
        << what << " of " << std::hex << magnitudeOf(a) << " and " << magnitudeOf(b);
    EXPECT_EQ(got.extension, 0);
}

Model modelAdd(Model a, Model b) {
    if (a.negative == b.negative) return {a.negative, (a.magnitude + b.magnitude) % kModulus48};
    const Int128 difference = a.magnitude - b.magnitude;
    if (difference >= 0) return {a.negative, difference};
    return {b.negative, -difference};
}

// The partial products of the definition, each at its weight, as one exact sum.
Model modelMultiply(Model a, Model b) {
    const auto words = [](Int128 m) {
        return std::array<Int128, 3>{m >> 32, (m >> 16) & 0xFFFF, m & 0xFFFF};
    };
    const auto [ai, ah, al] = words(a.magnitude);
    const auto [bi, bh, bl] = words(b.magnitude);
    const auto rounded = [](Int128 product) { return (product + 0x7FFF) >> 16; };
    const Int128 sum = ((ai * bi) << 32) + ((ai * bh + ah * bi) << 16) + ai * bl + ah * bh +
                       al * bi + rounded(ah * bl) + rounded(al * bh);
    return {a.negative != b.negative, sum % kModulus48};
}

Model modelDivide(Model a, std::uint16_t n) {
    const Int128 quotient = (a.magnitude << 16) / n;  // one quotient word below the fraction
    return {a.negative, ((quotient + 0x7FFF) >> 16) % kModulus48};
}

Fixed48 number(std::uint64_t magnitude, bool negative) {
    return fixedFromMagnitude(magnitude, negative);
}

// Boundary magnitudes: zero, one unit, the word edges, the largest magnitude.
const std::vector<std::uint64_t> kEdges = {
    0,
    1,
    0xFFFF,
    0x10000,
    0xFFFFFFFF,
    0x1'0000'0000,
    0x7FFF'FFFF'FFFF,
    0x8000'0000'0000,
    0xFFFF'0000'0000,
    0xFFFF'FFFF'FFFF,
    0x0001'8000'8000,
    0x0002'7FFF'7FFF,
};

// Operands of every kind: full 48-bit magnitudes, small integer parts, tiny fractions.
std::vector<Fixed48> randomOperands(std::size_t count) {
    std::mt19937_64 random(0x6D616E64);
    std::vector<Fixed48> operands;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t m = random() & 0xFFFF'FFFF'FFFF;
        switch (i % 4) {
            case 1:
                m &= 0x000F'FFFF'FFFF;
                break;
            case 2:
                m &= 0x0000'0000'FFFF;
                break;
            default:
                break;
        }
        operands.push_back(number(m, (random() & 1) != 0));
    }
    for (std::uint64_t edge : kEdges) {
        operands.push_back(number(edge, false));
        operands.push_back(number(edge, true));
    }
    return operands;
}

TEST(Fixed48, AddSubtractMultiplyDoubleMatchTheModel) {
    const std::vector<Fixed48> operands = randomOperands(160);
    for (const Fixed48& a : operands) {
        for (const Fixed48& b : operands) {
            expectSame(fixedAdd(a, b), modelAdd(modelOf(a), modelOf(b)), "sum", a, b);
            Model negatedB = modelOf(b);
            negatedB.negative = !negatedB.negative;
            expectSame(fixedSubtract(a, b), modelAdd(modelOf(a), negatedB), "difference", a, b);
            expectSame(fixedMultiply(a, b), modelMultiply(modelOf(a), modelOf(b)), "product", a, b);
        }
        const Model m = modelOf(a);
        expectSame(fixedDouble(a), {m.negative, (2 * m.magnitude) % kModulus48}, "double", a, a);
    }
}

TEST(Fixed48, DivisionByACountMatchesTheModel) {
    const std::vector<Fixed48> operands = randomOperands(200);
    const std::array<std::uint16_t, 9> counts = {1, 2, 3, 7, 64, 1000, 8184, 0x7FFF, 0xFFFF};
    for (const Fixed48& a : operands) {
        for (std::uint16_t n : counts) {
            expectSame(fixedDivide(a, n), modelDivide(modelOf(a), n), "quotient", a,
                       fixedFromInteger(n));
        }
    }
}

// Cases worked by hand, which pin the meaning of the model too.
TEST(Fixed48, HandWorkedCases) {
    const Fixed48 one = fixedFromInteger(1);
    const Fixed48 minusOne = fixedFromInteger(-1);
    // Carries out of the integer word are lost: FFFFh.FFFFFFFF + 1 unit is 0, sign kept.
    const Fixed48 top = number(0xFFFF'FFFF'FFFF, false);
    EXPECT_EQ(magnitudeOf(fixedAdd(top, number(1, false))), 0u);
    // 1 − 1 is +0 (A's sign when nothing borrows); −1 + 1 is −0.
    EXPECT_EQ(fixedAdd(one, minusOne).sign, Fixed48::kPositive);
    EXPECT_EQ(fixedAdd(minusOne, one).sign, Fixed48::kNegative);
    EXPECT_FALSE(isEntered(fixedAdd(minusOne, one)));
    // 0.5 − 2: the borrow gives the two's complement, 1.5, with the sign of B.
    const Fixed48 half = number(0x8000'0000, false);
    const Fixed48 r = fixedSubtract(half, fixedFromInteger(2));
    EXPECT_EQ(magnitudeOf(r), 0x1'8000'0000u);
    EXPECT_EQ(r.sign, Fixed48::kNegative);
    // Without L·L, one unit times one unit is 0. H·L = 8001h carries out of 7FFFh + 8001h and
    // rounds up; 8000h does not.
    EXPECT_EQ(magnitudeOf(fixedMultiply(number(1, false), number(1, false))), 0u);
    EXPECT_EQ(magnitudeOf(fixedMultiply(number(0x10000, false), number(0x8001, false))), 1u);
    EXPECT_EQ(magnitudeOf(fixedMultiply(number(0x10000, false), number(0x8000, false))), 0u);
    // −1.5 × 1.5 = −2.25; 300 × 300 keeps the low 16 bits of 90000.
    const Fixed48 p = fixedMultiply(number(0x1'8000'0000, true), number(0x1'8000'0000, false));
    EXPECT_EQ(magnitudeOf(p), 0x2'4000'0000u);
    EXPECT_EQ(p.sign, Fixed48::kNegative);
    EXPECT_EQ(fixedMultiply(fixedFromInteger(300), fixedFromInteger(300)).integer, 90000 % 65536);
    // 3.5 / 64 = 0.0546875 exactly; 1 / 3 rounds the last unit down, 2 / 3 up.
    EXPECT_EQ(magnitudeOf(fixedDivide(number(0x3'8000'0000, false), 64)), 0x0E00'0000u);
    EXPECT_EQ(magnitudeOf(fixedDivide(one, 3)), 0x5555'5555u);
    EXPECT_EQ(magnitudeOf(fixedDivide(fixedFromInteger(2), 3)), 0xAAAA'AAABu);
    // Doubling shifts the top bit out.
    EXPECT_EQ(magnitudeOf(fixedDouble(number(0x8000'0000'0001, false))), 2u);
}

TEST(Fixed48, StoredBytesAndPackedForm) {
    const Fixed48 v = number(0x1234'5678'9ABC, true);
    std::array<std::uint8_t, Fixed48::kStoredBytes> bytes{};
    storeFixed(v, bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 9>{0xFF, 0, 0, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));
    const Fixed48 back = loadFixed(bytes);
    EXPECT_EQ(magnitudeOf(back), magnitudeOf(v));
    EXPECT_EQ(back.sign, Fixed48::kNegative);
    EXPECT_EQ(packedFixed(v), -0x1234'5678'9ABCll);
    EXPECT_EQ(magnitudeOf(unpackedFixed(packedFixed(v))), magnitudeOf(v));
    EXPECT_EQ(unpackedFixed(packedFixed(v)).sign, Fixed48::kNegative);
    // Whole numbers from signed differences, as ZOOM makes them.
    EXPECT_EQ(fixedFromInteger(-37).integer, 37);
    EXPECT_EQ(fixedFromInteger(-37).sign, Fixed48::kNegative);
    EXPECT_EQ(magnitudeOf(fixedFromInteger(0)), 0u);
}

}  // namespace
}  // namespace talven
