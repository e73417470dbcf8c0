#pragma once
// Tagged Image File Format pictures of one bit per pel (and 4-bit grey, as four bit planes),
// as laid out in TIFF Revision 6.0 (Adobe, 1992): an 8-byte header, image file directories of
// tagged fields, and the picture in strips of rows. The reader takes either byte order, any
// number of strips with tables of SHORT or LONG numbers, uncompressed data, PackBits (section
// 9), LZW (section 13) and the one-dimensional CCITT Group 3 fax code of compressions 2 and 3
// (sections 10 and 11, ITU-T T.4); only the first directory is read.
//
// Bit sense: the page's set bit is a white pel. A file's bits are placed as they are for
// PhotometricInterpretation 1 (BlackIsZero) and inverted for 0 (WhiteIsZero); a file without
// the tag is read as the compression's old default: uncompressed and LZW data as they are,
// PackBits data and fax code inverted (fax white runs become set bits). The writers store the
// page's bytes unchanged, one strip, little-endian, and say BlackIsZero, so that other programs
// show the picture as the page does and it reads back as it was saved.
//
// The handlers: tiffReadHeader and tiffReadBody read (registry entry 17, "TIFF");
// tiffWriteHeader and tiffWriteBody write uncompressed (entry 17, "TIFF UNCOMP");
// tiffPackWriteHeader and tiffPackWriteBody write PackBits (entry 38, "TIFF PACK").

#include <cstdint>
#include <optional>

namespace talven {

struct System;

// Bytes of the file read into the header buffer before the header handler runs (the reader
// reads the header and the directory from the file itself).
inline constexpr std::uint16_t kTiffHeaderBytes = 10;

bool tiffReadHeader(System& system);
std::optional<std::uint16_t> tiffReadBody(System& system);

bool tiffWriteHeader(System& system);
bool tiffWriteBody(System& system);
bool tiffPackWriteHeader(System& system);
bool tiffPackWriteBody(System& system);

}  // namespace talven
