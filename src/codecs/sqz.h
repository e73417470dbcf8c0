#pragma once
// SQZ files, the system's own format, in two kinds that share one opening block of
// little-endian words: "QZT", a version (0100h written; readers take up to 0201h, compared as
// a signed number), a kind byte (10h picture, 20h font), a length n and a zero word, then n
// bytes.
//
// Pictures: the n bytes are the full path the picture was saved under (not used on reading);
// then a picture block (12h, a 32-bit length of what follows it, a zero word, bytes per row,
// rows) and the rows concatenated and LZW coded (coding/lzw_sqz.h). Bytes are the page's own:
// a set bit is a white pel. The length is filled in once the coded data is written.
//
// Fonts: the n bytes (at most 1 + 256 × 14) are a font slot image (draw/fonts.h), loaded into
// the slot the format list's choice names without touching the page.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

inline constexpr std::uint16_t kSqzOpeningBytes = 10;
inline constexpr std::uint16_t kSqzPictureBlockBytes = 11;
// The longest font data a font file may carry: a height byte and 256 glyphs of 14 rows.
inline constexpr std::uint16_t kSqzLongestFont = 1 + 256 * 14;

// Entry 12 ("SQZ").
bool sqzReadHeader(System& system);
std::optional<std::uint16_t> sqzReadBody(System& system);
bool sqzWriteHeader(System& system);
bool sqzWriteBody(System& system);

// Entry 23 ("SQZ FONT 1" to "SQZ FONT 4"): into font slot system.codec.fontSlot.
bool sqzFontReadHeader(System& system);
std::optional<std::uint16_t> sqzFontReadBody(System& system);

}  // namespace talven
