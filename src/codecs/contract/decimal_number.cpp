/*
 * Picks a decimal number out of a byte stream, so "= 640 " gives 640 and takes the space after it.
 */
#include "codecs/contract/decimal_number.h"

namespace talven {

namespace {
constexpr int kMostDigits = 5;
bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::optional<std::uint16_t> readDecimalNumber(const ByteSource& next) {
    std::optional<std::uint8_t> c = next();
    while (c && !isDigit(*c)) c = next();
    if (!c) return std::nullopt;
    std::uint32_t value = 0;
    for (int digits = 0; digits < kMostDigits; ++digits) {
        value = value * 10 + static_cast<std::uint32_t>(*c - '0');
        // Stopping before another read leaves a sixth digit in the source; 70000 is returned as
        // 4464.
        if (digits + 1 == kMostDigits) break;
        c = next();
        if (!c || !isDigit(*c)) break;
    }
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

}  // namespace talven
