#pragma once
// IBM Image Support Facility pictures: the word 0470h, then records of an id byte, a length
// byte and that many data bytes. Records 91h, 96h and 97h (and any the reader does not know)
// are passed over; 94h holds the width in pels (a big-endian word at data byte 5; rows of
// (width + 7) ÷ 8 bytes) and the rows (at data byte 7); 95h the coding (data byte 0: 1 is fax
// code); 92h and 93h are refused. The byte FEh followed by 92h starts the picture: rows as they
// are after a 2-byte word, or CCITT Group 3 one-dimensional fax code as TIFF stores it (each row
// on a byte boundary, no EOL needed; coding/ccitt_g3.h), white runs the page's set bits. A
// geometry record too short for its fields, a record that runs past the end of the file, or a
// picture without a geometry record is the header error.

#include <cstdint>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kIsfHeaderBytes = 6;

// Entry 20 ("IBM ISF"); its body is the uncompressed reader, or the fax row decoder that the
// header installs.
bool isfReadHeader(System& system);

// Whether a file's first bytes are those of an ISF picture.
bool looksLikeIbmIsf(std::span<const std::uint8_t> head);

}  // namespace talven
