#pragma once
// DCX multi-page fax files (the PC Paintbrush multi-page format of ZSoft's technical reference):
// the 32-bit magic number 987654321, a table of 32-bit page offsets ended by a zero entry (at
// most 1,023), and at each offset a PCX picture (pcx.h), read by the PCX reader.
//
// A file whose second offset is zero holds one page, read without a question. Otherwise the
// reader asks for the page through the codec state's page question; up to three leading digits
// of the answer are the page number. Esc, page 0, a page past the table's end and an offset
// past the end of the file refuse the file (the header error). Without a page question the
// first page is read.

#include <cstdint>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kDcxHeaderBytes = 256;
inline constexpr std::uint32_t kDcxMagic = 987654321;  // 3ADE68B1h

// Entry 41 ("DCX"); the PCX reader's row decoder reads the page.
bool dcxReadHeader(System& system);

// Whether a file's first bytes are those of a DCX file.
bool looksLikeDcx(std::span<const std::uint8_t> head);

}  // namespace talven
