#pragma once
// HP LaserJet printer output (entry 30, "HP PRINTER"): the raster rows of a PCL print file,
// such as the LaserJet model writes (a print file of PRINT FILE) or other programs send to a
// LaserJet. Each raster row becomes one page row, top to bottom, into the range; at most 4,000
// rows are read, and bytes beyond the page's row are dropped.
//
// A raster row is ESC "*b" n "W" and n data bytes, n of up to four digits. A set bit in a
// raster row prints a dot; the page keeps a dark pel as a clear bit, so every byte is inverted
// on its way to the page (the LaserJet model inverts them on the way out) and a short row is
// white to its end. Other ESC "*b" commands are skipped, except two that change how the rows
// print, honoured so that files of other programs read as they print:
// - ESC "*b" m "M", the compression of the rows that follow: 0 none, 1 run-length (count and
//   byte pairs, count + 1 copies), 2 TIFF PackBits (a flag of 0x80 is no operation), 3 delta
//   row (replacements of up to 8 bytes at offsets from the previous row, the seed row). Any
//   other mode ends the read.
// - ESC "*b" y "Y", y white rows; the seed row becomes white.
// Parameters of one command may be joined with lower-case letters (ESC "*b2m48W").
//
// A row with a count of 0 is a white row (mode 3: the seed row again), as a LaserJet prints
// it. A count with no digit, the end of the file, the 4,000th row or a finished range ends the
// read; a count past the end of the file gives the rows before it and the part of that row
// that is there.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

bool hpPrinterReadHeader(System& system);
std::optional<std::uint16_t> hpPrinterReadBody(System& system);

}  // namespace talven
