#pragma once
// Printer Magic pictures (PMG): a 24-byte header of little-endian words with the width in pels at
// offset 10 and the rows at offset 14, then the rows run-length coded as one stream: the byte
// BFh, a count n and a byte b stand for n + 1 copies of b; any other byte stands for itself.
// Rows are one byte longer than the width's whole bytes (width ÷ 8 + 1). A set bit in the file
// is a black pel: every decoded byte is inverted into the page's sense. Read only.

#include <cstdint>

namespace talven {

struct System;

inline constexpr std::uint16_t kPrinterMagicHeaderBytes = 24;

// Entry 46 ("PMG"); installs the row decoder.
bool printerMagicReadHeader(System& system);

}  // namespace talven
