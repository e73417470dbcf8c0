#pragma once
// AutoCAD slides (entry 37, "ACAD SLD"), after the slide file format of the AutoCAD
// customization manuals: a 17-byte sentinel "AutoCAD Slide" CR LF 0x1A 0x00, the type 0x56,
// the level, the highest x and y of the slide's screen, its aspect ratio, the hardware fill
// word and (level 2) the byte-order word 0x1234; then records of 16-bit little-endian words.
//
// Writing makes a level-2 slide of the range: highest x 8 × width, highest y its height, the
// aspect ratio of those two (times 10,000,000, as the field holds it; the page's pels are
// square), one vector (from x, y, to x, y) per dark run of the range (the run tracer), with y
// counted upwards (the height for the top row, 1 for the last), and the end-of-file record
// 0xFC00, without which slide readers refuse the file.
// Coordinates are signed words and a from x must stay below 0x8000, so a range wider than
// 32,767 pels or higher than 32,767 rows is refused before anything is written.
//
// Reading takes level 1 (a header of 34 bytes) and level 2 slides; the geometry is the highest
// x div 8 bytes by the highest y rows. Records, each starting with a word w:
// - high byte 00h to 7Fh: a vector, w its from x, then from y, to x, to y (unsigned, as the
//   highest x and y are);
// - FEh: an offset vector: the low byte and one more byte are signed offsets of the new from
//   point from the last one, and the last one is its to point;
// - FBh: an offset vector with both ends: the low byte and three more bytes are signed offsets
//   of from x, from y, to x and to y from the last from point;
// - FFh (a colour) and FDh (a solid fill, four more bytes): nothing is drawn, as the page has
//   one colour; the first of them in a file sounds blip and blop;
// - anything else (the end-of-file record FCh among them) or the end of the data ends the read.
// Each vector is drawn with the page line's walk from its from point to its to point, both
// ends included (a slide vector is a closed segment, as every slide viewer draws it), in the
// current fill pattern and apply mode; an offset vector with one end leaves out its to point,
// the last from point, which the vector before it laid (so that a chain of them under XOR
// lays each joint once). Points lie at x = 8 × left + x and row = top + highest y − y of the
// range. Pels outside the range or the page are never drawn: a vector is cut where it leaves
// them, and one that comes in from outside the page is walked from its end on the page. The
// keyboard is polled every 1,280 bytes of records (Esc ends the read with what is drawn), and
// the transfer's watcher hears of the progress as rows of the window in proportion to the bytes
// read: all of them when the records end at a record's boundary, fewer when one is cut short.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

inline constexpr unsigned kSlideHeaderBytes = 31;
// A level-1 header holds its aspect ratio as an 8-byte real and a pad byte.
inline constexpr unsigned kSlideLevel1ExtraBytes = 3;

bool acadSlideReadHeader(System& system);
std::optional<std::uint16_t> acadSlideReadBody(System& system);
bool acadSlideWriteHeader(System& system);
bool acadSlideWriteBody(System& system);

}  // namespace talven
