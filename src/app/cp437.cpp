/*
 * Turns code page 437 bytes into UTF-8 text. Each byte is first mapped to a code point, by table
 * or unchanged for printable ASCII, and that code point is then appended to the output in its
 * UTF-8 form. There is no state and no failure case, since all 256 byte values have a mapping.
 */
#include "app/cp437.h"

#include <array>

namespace talven::app {

namespace {

// 00h-1Fh as the PC shows them (the graphics of the character generator), 7Fh the house.
constexpr std::array<char32_t, 32> kLow = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

constexpr std::array<char32_t, 128> kHigh = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Three bytes are the longest form needed, because every code point in the two tables is below
// 0x10000. Byte 0xDB, for example, maps to U+2588 and is written as E2 96 88.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Control codes come out as pictures, so 0x0A gives U'◙' and not a line break, and 0x00 gives a
// space.
char32_t cp437ToUnicode(std::uint8_t c) {
    if (c < 0x20) return kLow[c];
    if (c == 0x7F) return U'⌂';
    if (c < 0x80) return c;
    return kHigh[c - 0x80];
}

std::string cp437ToUtf8(std::span<const std::uint8_t> text) {
    std::string out;
    // A lower bound only, as one input byte can become up to three.
    out.reserve(text.size());
    for (std::uint8_t c : text) appendUtf8(out, cp437ToUnicode(c));
    return out;
}

}  // namespace talven::app
