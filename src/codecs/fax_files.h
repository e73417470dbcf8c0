#pragma once
// The fax files of PC fax boards, in CCITT Group 3 one-dimensional code (ITU-T T.4, the modified
// Huffman code of coding/ccitt_g3.h): the rows follow each other bit by bit, without byte
// alignment, each ended by its end-of-line code (EOL); EOLs in front of the rows, as raw G3
// streams have them, read as well. Bits are taken most significant first; white runs are set
// bits of the page. Fill bytes FFh in front of the code are passed over, and six EOLs in a row
// (the return to control) end the page. A row that ends early is white to its end.
//
// EZ FAX and Complete FAX numbered files (.001, .002, ...): no header, rows of 1,728 pels at
// most 4,000 rows. Written in the same layout after a first EOL: each row of 1,728 pels (right of
// the range white), ended by an EOL, the last followed by the five EOLs more of a return to
// control.
//
// Palantir scanner PDA files: a 26-byte ASCII header, byte 0 "0" (rows uncompressed, as they
// are) or "1" (fax code as above); five digits at 11 the width in pels, five at 16 the rows, a
// digit at 23 a divisor of the bytes per row and the rows (0 counts as 1); 0 rows are 3,300.
// When byte 25 is no line feed, up to 20 more bytes are passed over up to one.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

inline constexpr std::uint16_t kFaxLinePels = 1728;
inline constexpr std::uint16_t kFaxMostRows = 4000;
inline constexpr std::uint16_t kPdaHeaderBytes = 26;

// Entry 26 ("FAX").
bool faxReadHeader(System& system);
std::optional<std::uint16_t> faxReadBody(System& system);
bool faxWriteHeader(System& system);
bool faxWriteBody(System& system);
// Entry 34 ("PDA").
bool pdaReadHeader(System& system);
std::optional<std::uint16_t> pdaReadBody(System& system);

}  // namespace talven
