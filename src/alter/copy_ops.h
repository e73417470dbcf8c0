#pragma once
// COPY, OVERLAY and INLAY: a range of the page laid down somewhere else on the page. COPY
// replaces what is there and places copy after copy until Esc, OVERLAY ors the range in,
// INLAY exclusive-ors it in. Source and destination may overlap: rows and bytes are visited in
// the order that reads every source byte before it can be overwritten.

#include <cstdint>

#include "alter/row_engine.h"

namespace talven {

struct System;

enum class CombineMode : std::uint8_t { Copy = 0, Overlay = 2, Inlay = 4 };

// A rectangle of the page: left byte column, top row, width in bytes, height in rows.
struct CopyRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Lays the source down at the destination, `destination.width` bytes by
// `destination.height` rows (at least one row), kept to the page; resets the progress mark
// first, ticks it every 16 rows and refreshes the page window. A destination of negative
// width or height changes nothing and gives three blips; the result is then false.
bool layDown(System& system, CombineMode mode, const CopyRect& source, const CopyRect& destination);

// The alteration list's entries: the range, then the place chosen with the moving outline.
AlterEnd alterCopy(System& system);
AlterEnd alterOverlay(System& system);
AlterEnd alterInlay(System& system);

}  // namespace talven
