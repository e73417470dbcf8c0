#pragma once
// ASCII text files typed into the transfer window ("ASCII", registry entry 14, tag three
// blanks): every character is drawn with the current font, the text attribute and the render
// scale as TYPE draws it, one 8-pel cell to the right of the one before. Carriage return moves
// down by the font's line height and line feed returns to the window's left edge, so that the
// CR LF of a DOS text ends a line; a carriage return or line feed on its own (the line ends of
// Unix and of the Macintosh) ends a line the same way, rather than typing every line over the
// first one or down a staircase. Characters right of the window's width in bytes are skipped up
// to the end of their line; a line that the window's bottom would cut is not typed, and ends the
// text. The end-of-file character (26) or the end of the file ends it. The file is read in
// 32 KB pieces.
//
// The file's geometry is the size of the text: its longest line in bytes (8-pel cells) and its
// lines times the line height in rows.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

bool asciiReadHeader(System& system);
// Types the whole file; always ends the read.
std::optional<std::uint16_t> asciiReadBody(System& system);

}  // namespace talven
