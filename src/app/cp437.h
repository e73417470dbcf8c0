#pragma once
// Code page 437 to Unicode, for the host side (text logs, file names shown on the host).

#include <cstdint>
#include <span>
#include <string>

namespace talven::app {

char32_t cp437ToUnicode(std::uint8_t c);
std::string cp437ToUtf8(std::span<const std::uint8_t> text);

}  // namespace talven::app
