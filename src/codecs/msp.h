#pragma once
// Microsoft Paint pictures of the first version (key "DanM"), as Microsoft's MSP file format
// description lays them out: a 32-byte header of 16 little-endian words (the two key words,
// width and height, bitmap and printer aspect, printer width and height, aspect corrections,
// the exclusive-or of the first twelve words as a checksum, three reserved words), then the
// rows uncompressed. Pels are in the page's sense: a set bit is a white pel.
//
// Reading takes the low 12 bits of width and height and rows of width ÷ 8 bytes, rounded down.
// Writing stores a width of 8 × the range's bytes per row.

#include <cstdint>

namespace talven {

struct System;

inline constexpr std::uint16_t kMspHeaderBytes = 32;

// Entry 2 ("MSP"); its writeBody is the uncompressed writer.
bool mspReadHeader(System& system);
bool mspWriteHeader(System& system);

}  // namespace talven
