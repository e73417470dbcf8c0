/*
 * Turns typed text into a Fixed48 and runs the box it is typed in. parseNumber reads the part
 * before the point in one loop, then scales up to eight decimals into the two fraction words.
 * enterNumber passes it the edited field after Enter.
 */
#include "mandel/number_entry.h"

#include <array>

#include "core/system.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr int kPromptX = 64;
constexpr int kPromptY = 48;
constexpr int kFieldX = 144;
constexpr int kFieldLength = 12;
constexpr int kFractionDigits = 8;
constexpr std::uint64_t kFractionScale = 100'000'000;  // 10^8

bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Fixed48 parseNumber(std::span<const std::uint8_t> text) {
    Fixed48 value;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const std::uint8_t c = text[i];
        if (c == ' ') continue;
        // A sign does not end the number, so "3-5" reads as -35 and the last sign wins.
        if (c == '-') {
            value.sign = Fixed48::kNegative;
        } else if (c == '+') {
            value.sign = Fixed48::kPositive;
        } else if (isDigit(c)) {
            // The cast wraps after each digit: 70000 becomes 4464.
            value.integer = static_cast<std::uint16_t>(value.integer * 10u + (c - '0'));
        } else {
            break;
        }
    }
    if (i >= text.size() || text[i] != '.') return value;
    ++i;
    std::uint64_t digits = 0;
    int taken = 0;
    for (; taken < kFractionDigits && i < text.size() && isDigit(text[i]); ++taken, ++i) {
        digits = digits * 10 + (text[i] - '0');
    }
    // Pads to eight digits so that one scale fits every length: ".5" becomes 50000000, which gives
    // a high word of 8000h and a low word of 0.
    for (; taken < kFractionDigits; ++taken) digits *= 10;
    // digits / 10^8 as a 32-bit binary fraction, rounded to the nearest; it stays below 2^32
    // because digits is at most 10^8 − 1.
    const std::uint64_t fraction = ((digits << 32) + kFractionScale / 2) / kFractionScale;
    value.fractionHigh = static_cast<std::uint16_t>(fraction >> 16);
    value.fractionLow = static_cast<std::uint16_t>(fraction);
    return value;
}

Fixed48 parseNumber(std::string_view text) {
    return parseNumber(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void enterNumber(System& system, std::string_view prompt, Fixed48& value) {
    setTextCursor(system, kPromptX, kPromptY, kPromptX);
    showBox(system, prompt);
    setTextCursor(system, kFieldX, kPromptY + lineHeight(system), kFieldX);
    // Starts as zero bytes, which end the parse, so places left unfilled add nothing.
    std::array<std::uint8_t, kFieldLength> field{};
    const KeyEvent key = lineEdit(system, field, kFieldLength);
    // A field without digits stores zero, which GO treats as not entered.
    if (key.index == key::kEnter) value = parseNumber(std::span<const std::uint8_t>(field));
    system.text.leftMargin = 0;
    refreshWindow(system);
}

}  // namespace talven
