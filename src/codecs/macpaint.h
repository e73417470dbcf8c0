#pragma once
// Apple MacPaint pictures, as Apple's Macintosh Technical Note 86 ("MacPaint Document Format")
// lays them out: a 512-byte header (a big-endian version number in 4 bytes, 38 fill patterns
// of 8 bytes, unused bytes), then 720 rows of 72 bytes (576 pels), each packed on its own with
// PackBits (coding/packbits.h; a flag byte 80h repeats the next byte 129 times). Files that
// came from a Macintosh often carry the 128-byte MacBinary header in front, as the MacBinary
// standard of 1985 defines it: name length and name, file type and creator, Finder flags, the
// big-endian fork lengths and dates. A set bit in the file is a black pel, the opposite of the
// page's sense, so every byte is inverted on the way in and out.
//
// Reading guesses from the first 128 bytes whether a MacBinary header is there, and asks the
// user when they look like neither. Writing always gives 576 × 720 pels: a narrower range is
// filled up with black pels, a wider one cut, and the rows below the range are black; "MAC
// Head" puts a MacBinary header in front, "MAC NoHead" does not.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talven {

struct System;

inline constexpr std::uint16_t kMacPaintRowBytes = 72;
inline constexpr std::uint16_t kMacPaintRows = 720;
inline constexpr std::size_t kMacPaintHeaderBytes = 512;
inline constexpr std::size_t kMacBinaryHeaderBytes = 128;

// Shown when the first 128 bytes are neither a MacBinary header nor the start of a MacPaint
// header. Enter loads the file as if it had a MacBinary header, Esc refuses it.
inline constexpr char kMacPaintPromptText[] =
    "This file has an invalid file header. Press Esc to\nquit now, or press enter to attempt to "
    "load the file";

// "MAC" (entry 11): the three guesses and the prompt, then a PackBits row decoder.
bool macPaintReadHeader(System& system);

// "MAC Head" (entry 11): the MacBinary header and the MacPaint header; the body fills in the
// data fork length once the packed size is known.
bool macBinaryWriteHeader(System& system);
bool macBinaryWriteBody(System& system);

// "MAC NoHead" (entry 36): the MacPaint header alone.
bool macPaintWriteHeader(System& system);
bool macPaintWriteBody(System& system);

// The name the MacBinary header gives a file saved as `path`: the name after the last "\",
// "/" or ":" (so never a ":", which a Macintosh refuses in a name), cut to the 31 characters a
// Macintosh name may have. "TALVEN" stands in when that leaves nothing or a name whose first
// character is not a letter between "A" and "z", which is what readers test a MacBinary name by.
std::string_view macBinaryName(std::string_view path);

}  // namespace talven
