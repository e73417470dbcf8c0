#pragma once
// CLIP: clears the page to 0 outside the chosen range. It clears whole rows above the range
// and below it (the page's last row excepted), and in the range's rows the bytes left of it
// and from the second corner's byte column to the row's end. It runs without the row engine
// and ignores CleanMode.

#include "alter/row_engine.h"

namespace talven {

struct System;

// The list entry: the range selection, then clipRange.
AlterEnd alterClip(System& system);

// CLIP on the range already in system.pointer.range.
void clipRange(System& system);

}  // namespace talven
