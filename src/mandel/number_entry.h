#pragma once
// Entering one of the generator's numbers: a prompt, a field of twelve characters, and the
// text read as a signed decimal number into a Fixed48.

#include <cstdint>
#include <span>
#include <string_view>

#include "mandel/mandel_state.h"

namespace talven {

struct System;

// The number a text stands for. Spaces are skipped; "-" and "+" set the sign wherever they
// stand before the point; digits build the integer word (wrapping at 16 bits); "." starts the
// fraction, of which the first eight digits count (missing ones as 0) and are rounded to the
// nearest 32-bit binary fraction; anything else, a zero byte included, ends the number.
Fixed48 parseNumber(std::span<const std::uint8_t> text);
Fixed48 parseNumber(std::string_view text);

// Shows `prompt` and edits the field; Enter stores the number read from it in `value`, Esc (or
// F1) leaves `value` as it was. The page window is redrawn either way.
void enterNumber(System& system, std::string_view prompt, Fixed48& value);

}  // namespace talven
