#pragma once
// HP soft font letters (entry 33, "HP LETTER"): the range as one downloadable character of an
// HP LaserJet bitmap soft font, in the character download of the published PCL format:
//   ESC "*c" ccc "E"      the character code, three decimal digits
//   ESC "(s" nnnn "W"     n bytes of character data follow, four decimal digits
//   a 16-byte character descriptor (format 4, class 1: bitmap; big-endian words: left offset 0,
//   top offset H, width 8 × W dots, height H dots, delta X 4 × 8 × W quarter dots)
//   the raster: the range's H rows, top row first, W bytes each.
// The page's bytes go out unchanged: a set bit, a white pel of the page, is a dot of the
// letter. Typed with the soft font typing onto a black page, the letter gives the range back.
//
// The character is asked of the user before anything is written; Esc cancels the save. The
// download counts in fields of four digits: a range whose byte count (16 + W × H), width or
// height passes 9,999 is refused before anything is written, rather than written with a count
// that a printer would misread.

#include <cstddef>

namespace talven {

struct System;

// The escape sequences and the character descriptor in front of the raster.
inline constexpr std::size_t kLetterHeaderBytes = 31;

inline constexpr char kLetterQuestionText[] = "Enter the letter that this image represents:";
// Why the range was refused (CodecState::refusal).
inline constexpr char kLetterTooLargeText[] =
    "This range is too large for an HP soft font letter:\n"
    "the letter holds at most 9999 bytes (16 + rows x bytes\n"
    "per row) and is at most 9999 dots wide or high.";
// The largest number of a four-digit field.
inline constexpr unsigned kLetterMostCount = 9999;

bool softFontLetterWriteHeader(System& system);
bool softFontLetterWriteBody(System& system);

}  // namespace talven
