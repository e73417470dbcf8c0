#pragma once
// Formats whose pictures are a small header and the rows as they are, in the page's sense (a
// set bit is a white pel). Multi-byte header fields are little-endian.
//
// PIG (Ricoh IS30 scanner "pixel image generation" files): an 18-byte header with the bytes per
// row as four ASCII decimal digits at offset 6 and the rows as five at offset 10. Blanks and
// zero bytes in those fields count as 0; any other byte that is not a digit makes the header
// unreadable. Writing puts the digits with leading zeros there and zeros everywhere else.
//
// RAS: no header; always 80 bytes by 184 rows (a 640 × 184 screen). Writing stores the range's
// top-left 80 × 184 bytes (less when the range has fewer rows), without a header.
//
// BASIC PUT/GET blocks (also FONTASY load blocks): the width in pels and the rows as two words,
// then rows of whole bytes.
//
// PFS First Publisher ART: the words x0, x1, y0, y1; the picture is x1 − x0 pels by y1 − y0
// rows, each row padded to a whole number of 16-bit words. Writing gives x0 = y0 = 0.
//
// Newsroom Pro CA files: a 32-byte header starting with "T", with the first and last row of the
// picture as words at 15 and 17 and its first and last pel column at 19 and 21, then rows of
// whole bytes. Read only.
//
// Print Power clip files: a word n, then 2(n + 1) more bytes when n is at most 20 (4-byte rows,
// at most 5,000 of them) or 2 more bytes (8-byte rows, at most 999). Read only.

#include <cstdint>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kPigHeaderBytes = 18;
inline constexpr std::uint16_t kBasicBlockHeaderBytes = 4;
inline constexpr std::uint16_t kArtHeaderBytes = 8;
inline constexpr std::uint16_t kNewsroomProHeaderBytes = 32;
inline constexpr std::uint16_t kPrintPowerHeaderBytes = 2;

// Entry 0 ("PIG"); its writeBody is the uncompressed writer.
bool pigReadHeader(System& system);
bool pigWriteHeader(System& system);
// Entry 7 ("RAS"); its writeBody is the uncompressed writer.
bool rasReadHeader(System& system);
bool rasWriteHeader(System& system);
// Entry 18 ("BASIC"); its writeBody is the uncompressed writer.
bool basicBlockReadHeader(System& system);
bool basicBlockWriteHeader(System& system);
// Entry 25 ("ART"); its readBody and writeBody are the uncompressed reader and writer.
bool artReadHeader(System& system);
bool artWriteHeader(System& system);
// Entry 28 ("NEWSROOM PRO").
bool newsroomProReadHeader(System& system);
// Entry 45 ("PRINT POWER").
bool printPowerReadHeader(System& system);

// A Newsroom Pro file: the "T", a picture of at least one pel, and a file exactly as long as
// its header and rows (the "T" alone begins too many other files).
bool looksLikeNewsroomPro(std::span<const std::uint8_t> head, std::uintmax_t fileSize);

}  // namespace talven
