#pragma once
// Microsoft Paint pictures of the first version (key "DanM"), as Microsoft's Knowledge Base
// description of the Paint file format lays them out: a 32-byte header of 16 little-endian words
// (the two key words, width and height, bitmap and printer aspect, printer width and height, aspect
// corrections, the exclusive-or of the first twelve words as a checksum, three reserved words),
// then the rows uncompressed. Pels are in the page's sense: a set bit is a white pel.
//
// Reading takes the low 12 bits of width and height and rows of width ÷ 8 bytes, rounded down.
// Writing stores a width of 8 × the range's bytes per row; a range of 4,096 pels or wider gets a
// width whose low 12 bits do not say it, and such a file does not read back as it was.

#include <cstdint>

namespace talven {

struct System;

inline constexpr std::uint16_t kMspHeaderBytes = 32;

// Entry 2 ("MSP"); its writeBody is the uncompressed writer.
bool mspReadHeader(System& system);
bool mspWriteHeader(System& system);

}  // namespace talven
