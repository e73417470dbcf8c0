#pragma once
// Ranges: the two-corner selection every area command asks for, its highlight on the screen,
// and the normalised form its consumers work on.

#include "draw/pointer_state.h"
#include "ui/keys.h"

namespace talven {

struct System;

// Orders the corners and derives the size: the range covers bytes startByte … startByte +
// rangeWidthBytes − 1 (a range starts on a byte boundary; the second corner's byte counts only
// when its bit is not 0) and rows startRow … endRow − 1.
void normaliseRange(Range& range);

// One anchored point. Returns Esc, F2 (nothing anchored) or Enter (the first corner and
// `lastStart` set at the pointer).
KeyEvent selectPoint(System& system);
// The two corners. F2 at the first corner takes the whole page. The rows of both corners are
// counted in page rows of all the colour planes in use. Callers act only on Enter.
KeyEvent selectRange(System& system);
// The two corners and a third point, the size point (used by SIZE); F2 at the first corner
// goes straight to the size point. No plane rows.
KeyEvent selectRangeAndSize(System& system);

// The hooks of the range modes: the highlight from the first corner to the pointer, drawn as
// the range indicator says (mode 1) or always as the outline (mode 2). Never end the loop.
bool rangeHighlightHook(System& system, const KeyEvent& key);
bool outlineHighlightHook(System& system, const KeyEvent& key);
// Takes the highlight off the screen, if it is there.
void removeHighlight(System& system);

}  // namespace talven
