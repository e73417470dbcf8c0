#pragma once
// Two more picture formats that share the IMG extension with GEM Paint images (gem_img.h);
// only the user's choice in the format list tells them apart.
//
// EFS images: a 44-byte header of little-endian words (a 30-character text, rows, width in
// pels, bytes per row, the value 1, zero, rows again, zero), then the rows uncompressed.
//
// Datacopy WIPS scanner images: a 512-byte header of little-endian words (FFFFh, rows at
// offset 6, bytes per row at 8, compression at 10 with 0 for none, width in pels at 14, the
// rest filler), then the rows uncompressed, or a sequence of blocks: a length word that
// counts itself, then bytes whose 16-bit words are stored byte-swapped and which, swapped
// back, are CCITT Group 3 one-dimensional fax code (ITU-T T.4, coding/ccitt_g3.h) with every
// row starting on a byte boundary, bits taken most significant first. Writing is always
// uncompressed.
//
// Both store pels in the page's sense: a set bit is a white pel; fax white runs become set bits.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

inline constexpr std::uint16_t kEfsHeaderBytes = 44;
inline constexpr std::uint16_t kWipsHeaderBytes = 512;

// Entry 1 ("EFS"); its writeBody is the uncompressed writer.
bool efsReadHeader(System& system);
bool efsWriteHeader(System& system);

// Entry 8 ("WIPS"); its writeBody is the uncompressed writer. The body reader looks at the
// compression word of the header still in the header buffer.
bool wipsReadHeader(System& system);
std::optional<std::uint16_t> wipsReadBody(System& system);
bool wipsWriteHeader(System& system);

}  // namespace talven
