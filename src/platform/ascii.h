#pragma once
// Letter case as DOS treats names and the system treats letter keys: only the 26 ASCII letters
// have a case; every other byte, code page 437's accented letters included, stays as it is.

#include <cstdint>

namespace talven::platform {

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr std::uint8_t asciiUpper(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

constexpr bool isAsciiLetter(char c) {
    return asciiUpper(c) >= 'A' && asciiUpper(c) <= 'Z';
}
constexpr bool isAsciiLetter(std::uint8_t c) {
    return asciiUpper(c) >= 'A' && asciiUpper(c) <= 'Z';
}

}  // namespace talven::platform
