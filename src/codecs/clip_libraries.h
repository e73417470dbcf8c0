#pragma once
// The graphics libraries of two desktop-publishing programs, read as one tall strip of their
// pictures; neither has a file header, and bytes go through unchanged (a set bit is white).
//
// NewsMaster SHP libraries: records of a 4-byte head (byte 1 the rows h, byte 2 the width w in
// pels), h rows of (w + 7) ÷ 8 bytes and one separator byte. Each row is placed as a page row of
// 80 bytes, padded with zero bytes, on a page of 80 bytes ×
// 6,000 rows. A record the file ends in is placed as far as it came.
//
// Print Shop DAT libraries: groups of seven pictures of 88 × 52 pels (572 bytes each, rows of 11
// bytes), each group placed as 52 rows of the seven pictures side by side (77 bytes), on a page
// of 77 bytes × 6,000 rows. A group the file ends in keeps the pictures and rows it has; the
// rest of the group is black.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

// Entry 43 ("NEWSMASTER").
bool newsMasterReadHeader(System& system);
std::optional<std::uint16_t> newsMasterReadBody(System& system);
// Entry 42 ("PRINT SHOP").
bool printShopReadHeader(System& system);
std::optional<std::uint16_t> printShopReadBody(System& system);

}  // namespace talven
