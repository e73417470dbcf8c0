#pragma once
// Screen dumps as the BASIC BSAVE statement writes them (read back with BLOAD): a 7-byte header
// of a byte FDh and three little-endian words (the display segment, the offset in it, the length
// of the dump), then the bytes of display memory as they were. The nine screen layouts are the
// monochrome graphics modes of the CGA, EGA, AT&T 6300, Hercules, VGA and wider cards. Cards
// that interlace their scan lines keep every k-th line in a bank of its own, 8 KB apart: bank b
// holds lines b, b + k, b + 2k, ... from its start. Bytes go through unchanged: a set bit is a
// lit pel on the screen and a white pel in the page.
//
// Reading checks only the segment word against the chosen layout; the geometry is the layout's
// whatever the length says. Writing always stores the layout's geometry (a narrower or shorter
// range is filled up with zero bytes, a wider one is cut) and the length of a full screen.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kScreenDumpHeaderBytes = 7;
inline constexpr std::uint16_t kScreenBankBytes = 8192;

struct ScreenLayout {
    std::uint16_t segment = 0;
    std::uint8_t interleave = 1;  // banks of interlaced scan lines; 1 for none
    std::uint16_t rowBytes = 0;
    std::uint16_t rows = 0;
};

// In the order of the format list's BLOAD and BLD choices (the layout number is the choice's
// access class − 10).
inline constexpr std::array<ScreenLayout, 9> kScreenLayouts = {{
    {0xB800, 2, 80, 200},   // "BLOAD CGA"
    {0xA000, 1, 80, 350},   // "BLOAD EGA"
    {0xB800, 4, 80, 400},   // "BLOAD AT&T"
    {0xB000, 4, 90, 348},   // "BLOAD HERC"
    {0xA000, 1, 80, 400},   // "BLOAD VGA"
    {0xA000, 1, 80, 480},   // "BLOAD EEGA"
    {0xA000, 1, 90, 400},   // "BLOAD 720"
    {0xA000, 1, 100, 600},  // "BLD 800*600"
    {0xA000, 1, 64, 512},   // "BLD 512*512"
}};

// Entry 5 with the layout in CodecState::screenLayout.
bool screenDumpReadHeader(System& system);
std::optional<std::uint16_t> screenDumpReadBody(System& system);
bool screenDumpWriteHeader(System& system);
bool screenDumpWriteBody(System& system);

// The layout a file's first bytes suggest: the FDh byte, a segment of a layout, offset 0, and a
// length of one of that segment's screens (or of its full interlaced banks, as BASIC programs
// often save them). Nothing for a file that does not look like a screen dump.
std::optional<std::uint8_t> screenDumpLayoutOf(std::span<const std::uint8_t> head);

}  // namespace talven
