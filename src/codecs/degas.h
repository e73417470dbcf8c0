#pragma once
// DEGAS pictures of the Atari ST, uncompressed (PI1, PI2, PI3), as the DEGAS documentation and
// the file-format literature describe them: a big-endian resolution word (0 low: 320 × 200 in
// 16 colours; 1 medium: 640 × 200 in 4 colours; 2 high: 640 × 400 in 2), sixteen big-endian
// palette words, then 32,000 bytes of screen memory: each line is groups of 16 pels, and each
// group is one big-endian word per bit plane, plane 0 (the index's lowest bit) first, the
// leftmost pel in the top bit. DEGAS Elite may add 32 bytes of colour-cycling data at the end.
//
// A monochrome page cannot show colour, so the low and medium resolutions are read as their
// colour indices: every pel becomes a group of 4 (low) or 2 (medium) page pels holding its index,
// the highest plane's bit first, a set bit where the index's bit is 1. A line of either is then
// 1,280 page pels (160 bytes) and the picture 200 rows. High resolution is one plane in which a
// set bit is a black pel: its bytes are inverted into the page's sense, 640 × 400.
//
// The header handler takes the 32 bytes the registry reads and the last palette word behind
// them, so the screen data starts where the file has it, at byte 34. Compressed files
// (resolution words with the top bit set) are refused. Read only.

#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kDegasHeaderBytes = 32;

// Entry 22 ("DEGAS").
bool degasReadHeader(System& system);
std::optional<std::uint16_t> degasReadBody(System& system);

// An uncompressed DEGAS file: resolution 0, 1 or 2 and the length of a DEGAS or DEGAS Elite
// file.
bool looksLikeDegas(std::span<const std::uint8_t> head, std::uintmax_t fileSize);

}  // namespace talven
