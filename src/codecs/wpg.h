#pragma once
// WordPerfect graphics (WPG version 1), bitmaps only, as WordPerfect Corporation's graphics
// format description lays them out: a 16-byte header (FF "WPC", the 32-bit position of the first
// record, product type, file type 16h, version 1.0, encryption key, reserved), then records of a
// type byte and a length (one byte; or FFh and a 16-bit length, whose top bit announces that
// its low 15 bits are the top half of a 32-bit length whose bottom half follows). Records before
// the first bitmap (type 0Bh) are passed over. A bitmap record starts with its width, height,
// depth and two resolutions (16-bit words); its rows of (width × depth + 7) ÷ 8 bytes follow,
// run-length coded: 80h n stands for n bytes FFh; 81h-FFh (80h + n) and a byte for n copies of
// it; 00h n repeats the row before n times; 01h-7Fh (n) is followed by n bytes as they are. A
// set bit of the file is colour 1: white unless a colour map record before the bitmap makes
// colour 1 the darker of the two (as other WPG readers take them), when every data byte is
// inverted on the way in.
//
// Reading ends at the end of the bitmap record even when its rows are not complete, so a length
// that lies short cuts the picture there, and a length that lies long ends at the end of the
// file; a record before the bitmap that runs past the end of the file is the header error.
// Writing gives the header (data at 16, product 1, version 1.0), a start record (version 1,
// 6480 × 12000 units), a colour map of two entries (0 black, 1 white: the page's sense), the
// bitmap record with a 32-bit length (depth 1, 300 × 300 dots per inch), whose rows are coded
// in runs of 4 to 124 equal bytes and literal runs of up to 127 bytes, and the end record 10h
// 00h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kWpgHeaderBytes = 16;

// Entry 44 ("WPG").
bool wpgReadHeader(System& system);
std::optional<std::uint16_t> wpgReadBody(System& system);
bool wpgWriteHeader(System& system);
bool wpgWriteBody(System& system);

// Whether a file's first bytes are those of a WPG file.
bool looksLikeWpg(std::span<const std::uint8_t> head);

// The most one coded row of `rowBytes` bytes takes, and the coder of one row.
std::size_t wpgRowBound(std::size_t rowBytes);
std::optional<std::size_t> encodeWpgRow(std::span<const std::uint8_t> row,
                                        std::span<std::uint8_t> out);

}  // namespace talven
