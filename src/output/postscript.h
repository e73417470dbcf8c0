#pragma once
// Encapsulated PostScript image programs (entry 24, "POST SCRIPT"), after the image example
// of the PostScript Language Reference Manual: a fixed header of 21 text lines that sets up
// the picture's box, an inverting transfer function and a one-bit `image` call, the rows as
// hexadecimal text, then "grestore" and "showpage". Every line ends with CR LF.
//
// Writing stores each page byte XORed with 0xFF (a dark pel is a set bit in the file); the
// transfer function "{ 1 exch sub } settransfer" turns it back, so the program prints the page
// as it is. The bounding box is the picture's own: 27, 765 − height, 27 + width, 765 points.
// Numbers of more than four digits are written in full, wider than their fields.
//
// Reading wants "%!" first, then the keyword "scale" within 50 lines and the keyword "image"
// within 10 lines after it. The width and height are the operands of the `image` call
// ("W H 1 [matrix] proc image") when those stand between the two keywords, else the first two
// numbers after "scale". The hexadecimal rows are stored as they are, or inverted back when
// the program sets the inverting transfer function, so the files written here read back to
// the page they came from.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

bool postScriptReadHeader(System& system);
std::optional<std::uint16_t> postScriptReadBody(System& system);
bool postScriptWriteHeader(System& system);
bool postScriptWriteBody(System& system);

}  // namespace talven
