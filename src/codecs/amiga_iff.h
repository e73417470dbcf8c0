#pragma once
// Amiga interleaved bitmaps: IFF FORM files of type ILBM, as Electronic Arts laid them out in
// "EA IFF 85" and "ILBM, IFF Interleaved Bitmap" (1985). The file is a FORM chunk: "FORM", a
// big-endian 32-bit length, "ILBM", then chunks of a four-letter id, a big-endian 32-bit length
// and the data, padded to an even length. BMHD (20 bytes: width, height, position, planes,
// masking, compression, ...) comes first; CMAP holds red, green and blue bytes per colour
// register; BODY holds the picture: for each line, each plane's row (the width rounded up to 16
// pels) in turn, then a mask row when BMHD says so; uncompressed, or ByteRun1 (PackBits,
// coding/packbits.h) over the whole body, whose runs may cross row ends.
//
// Bit sense: a plane bit is one bit of a colour register number. With colour planes in use each
// plane of a line becomes its own page row (the least significant plane first) and the CMAP
// colours go into the display's palette registers. Otherwise the first plane alone is placed,
// in the page's sense: white where the picture shows white. When colour 0 of the CMAP is
// brighter than colour 1 the plane's bits are inverted, so that a picture on white paper with
// black ink (colour 0 white) reads as it looks; without a CMAP a set bit stays a set bit.
//
// The handlers: ilbmReadHeader and ilbmReadBody (registry entry 35, "AMIGA IFF"); ILBM files
// are not written.

#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

// The FORM header, the BMHD chunk with its 20 bytes, and the header of the chunk after it.
inline constexpr std::uint16_t kIlbmHeaderBytes = 48;

bool ilbmReadHeader(System& system);
std::optional<std::uint16_t> ilbmReadBody(System& system);

// True when a file's first bytes are an IFF FORM of type ILBM (12 bytes are needed).
bool looksLikeIlbm(std::span<const std::uint8_t> head);

}  // namespace talven
