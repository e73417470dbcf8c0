#pragma once
// Dr. Halo CUT pictures, monochrome, as Media Cybernetics' Dr. Halo file format description
// lays them out: a 6-byte little-endian header (width in pels, rows, a zero word), then each row
// as a 16-bit byte count and run-length packets of one byte per pel. A packet byte n below 0x80
// is followed by n pel bytes; a byte 0x80 + n by one pel byte that stands n times. A pel byte 0
// is a clear bit of the page (black), any other value a set bit (white); eight pels make a page
// byte, the first in its top bit, and a row's last pels that do not fill a byte are dropped.
//
// Rows are read by their byte counts: a row whose packets give fewer pels than the width is
// black to its end, pels past the width are dropped, and a packet cut by the count ends the row.
// Writing makes each page byte 00h or FFh, and the equal ones after it, one repeat packet of at
// most 120 pels, and every other byte eight pels of literal packets of at most 120 pels; each
// row ends with a zero byte and starts with its byte count, that zero byte counted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kHaloCutHeaderBytes = 6;

// Entry 4 ("HALO CUT").
bool haloCutReadHeader(System& system);
std::optional<std::uint16_t> haloCutReadBody(System& system);
bool haloCutWriteHeader(System& system);
bool haloCutWriteBody(System& system);

// The most bytes one coded row of `rowBytes` page bytes takes, its count word included.
std::size_t haloCutRowBound(std::size_t rowBytes);
// Codes one row (count word, packets, the closing zero) into `out`; nothing when it is too small.
std::optional<std::size_t> encodeHaloCutRow(std::span<const std::uint8_t> row,
                                            std::span<std::uint8_t> out);

}  // namespace talven
