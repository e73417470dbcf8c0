#pragma once
// Lotus PIC files: the graphs Lotus 1-2-3 saves for printing with PrintGraph ("LOTUS PIC",
// registry entry 15). A fixed 17-byte opening, then a stream of drawing commands whose
// coordinates are big-endian words, x from 0 to 3,199 across and y from 0 to 2,310 upwards:
// A0 x y moves, A2 x y draws a line, 30 n and n points draw a polyline, D0 n and n points
// draw a polyline and end the picture; A7 (a colour byte), A8 (a byte and a zero-ended text),
// AC (four bytes) and B0-BF (pens) are passed over. Any other byte, or the end of the file,
// ends the picture.
//
// The drawing is scaled into the transfer window (the page for READ, the range for MERGE) and
// drawn with the page line of the drawing primitives, in the current fill pattern and apply
// mode. Coordinates out of range, and windows whose scale would overflow 16 bits, are clipped
// to the window: no pel outside it is touched. The file's geometry is the coordinate space,
// 3,200 × 2,311 pels.

#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kLotusPicHeaderBytes = 17;

bool lotusPicReadHeader(System& system);
// Draws the whole picture; always ends the read.
std::optional<std::uint16_t> lotusPicReadBody(System& system);

// True when a file's first bytes are the Lotus PIC opening (17 bytes are needed).
bool looksLikeLotusPic(std::span<const std::uint8_t> head);

}  // namespace talven
