#pragma once
// Dr. Halo PIC files, monochrome ("HALO PIC", registry entry 51): screen pictures saved by
// Dr. Halo II and III, opening with "AH". Byte 6 names the screen the picture was taken from;
// its number is taken as the PC BIOS video mode of that screen: 6 the CGA 640 × 200 two-colour
// screen, 7 the monochrome adapter's number, which a Hercules card answers with (720 × 348),
// 0Fh and 10h the EGA 640 × 350 screens. Other numbers are refused.
//
// Only the header is read: the file's geometry is the screen's, and the information panel says
// that the picture data is not decoded. Dr. Halo's own layout of that data is not published, and
// no program here reads it to check a decoder against, so nothing is placed.

#include <cstdint>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kHaloPicHeaderBytes = 16;

bool haloPicReadHeader(System& system);

// True when a file's first bytes are "AH" with a screen number the reader knows (7 bytes are
// needed).
bool looksLikeHaloPic(std::span<const std::uint8_t> head);

}  // namespace talven
