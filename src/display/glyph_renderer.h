#pragma once
// The glyph renderer: one character of the current font, eight pels wide, at any pel column,
// into the page or onto the screen. The render scale (HALF, normal, double, quadruple) decides
// how many rows each glyph row gives, and the text attribute how the glyph combines with the
// pels under it; only the eight pels of the glyph cell change, and pels that fall outside the
// page or the screen are skipped.

#include <cstdint>

namespace talven {

struct System;

// Glyph `character` with its top-left pel at (pelX, row) of the page. Rows are reached through
// the page store's primary band cursor, which is left at the band of the last row drawn.
void drawGlyph(System& system, std::uint8_t character, int pelX, int row);

// Glyph `character` with its top-left pel at the text cursor, into display memory. The text
// cursor does not move.
void drawScreenGlyph(System& system, std::uint8_t character);

// Output rows a glyph of `glyphHeight` rows gives at a render scale (an unknown scale counts
// as normal).
int scaledRows(int glyphHeight, std::uint8_t renderScale);

}  // namespace talven
