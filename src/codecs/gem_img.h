#pragma once
// Digital Research GEM bit images (GEM Paint's IMG files), as Digital Research's GEM
// documentation describes the bit image file format and the file-format literature repeats
// it: a header of big-endian words (version 1, header length in words, planes, pattern length,
// pel width and height in micrometres, line width in pels, number of lines), then every scan
// line coded with vertical replication, pattern runs, bit strings and solid runs
// (coding/gem_runs.h), the planes of a line one after the other. A set bit in the file is a
// black pel, the opposite of the page's sense: every byte is inverted on the way in and out.
//
// Reading takes the data from byte 16 on whatever the header length says; a vertical
// replication count n places the line that follows n times. With one colour
// plane in use the planes of a line lie side by side in one page row; with colour planes in use
// each plane becomes a page row of its own and the display gets a fixed palette. Writing codes
// each page row as one scan line (word patterns, no vertical replication) and stores the
// planes in use.

#include <cstdint>

namespace talven {

struct System;

inline constexpr std::uint16_t kGemHeaderBytes = 16;

// Entry 19 ("GEM").
bool gemReadHeader(System& system);
bool gemWriteHeader(System& system);
bool gemWriteBody(System& system);

}  // namespace talven
