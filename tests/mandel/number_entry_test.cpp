// The texts of number entry and the words they store.

#include "mandel/number_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "mandel/fixed48.h"

namespace talven {
namespace {

struct Entry {
    std::string_view text;
    std::uint8_t sign;
    std::uint16_t integer;
    std::uint32_t fraction;  // fraction high and low words
};

constexpr std::uint8_t kPos = Fixed48::kPositive;
constexpr std::uint8_t kNeg = Fixed48::kNegative;

// Fractions: round(N × 2^32 / 10^8) of the eight digits N.
constexpr std::array<Entry, 18> kEntries = {{
    {"", kPos, 0, 0},
    {"0", kPos, 0, 0},
    {"-2.5", kNeg, 2, 0x8000'0000},
    {" -2.5", kNeg, 2, 0x8000'0000},   // a leading space changes nothing
    {"- 2 .5", kNeg, 2, 0x8000'0000},  // spaces are skipped before the point
    {"2-.5", kNeg, 2, 0x8000'0000},    // a sign anywhere before the point
    {"-+1", kPos, 1, 0},               // the last sign counts
    {"1.", kPos, 1, 0},
    {".25", kPos, 0, 0x4000'0000},
    {"0.1", kPos, 0, 0x1999'999A},          // 429496729.6 rounds up
    {"0.00000001", kPos, 0, 43},            // 42.95 rounds up
    {"0.123456789", kPos, 0, 0x1F9A'DD11},  // the ninth digit is ignored
    {"0.99999999", kPos, 0, 0xFFFF'FFD5},
    {"1000", kPos, 1000, 0},
    {"65536", kPos, 0, 0},  // the integer word wraps at 16 bits
    {"70000.5", kPos, 70000 % 65536, 0x8000'0000},
    {"12x.5", kPos, 12, 0},           // any other character ends the number
    {"3.1 4", kPos, 3, 0x1999'999A},  // the fraction stops at the first non-digit
}};

TEST(NumberEntry, TextsAndTheirWords) {
    for (const Entry& e : kEntries) {
        const Fixed48 v = parseNumber(e.text);
        EXPECT_EQ(v.sign, e.sign) << '"' << e.text << '"';
        EXPECT_EQ(v.integer, e.integer) << '"' << e.text << '"';
        EXPECT_EQ((std::uint32_t{v.fractionHigh} << 16) | v.fractionLow, e.fraction)
            << '"' << e.text << '"';
        EXPECT_EQ(v.extension, 0);
    }
}

TEST(NumberEntry, TheFieldEndsAtItsFirstZeroByte) {
    const std::array<std::uint8_t, 12> field = {'-', '1', '.', '5', 0, '9', '9'};
    const Fixed48 v = parseNumber(std::span<const std::uint8_t>(field));
    EXPECT_EQ(v.sign, kNeg);
    EXPECT_EQ(v.integer, 1);
    EXPECT_EQ(v.fractionHigh, 0x8000);
    EXPECT_EQ(v.fractionLow, 0);
    EXPECT_FALSE(isEntered(parseNumber("-0.000")));
    EXPECT_TRUE(isEntered(parseNumber("0.00000001")));
}

}  // namespace
}  // namespace talven
