#pragma once
// The DRAW commands that draw with the pointer: LINE (a chain of segments), BOX, ELLIPSE and
// POINT (free-hand), and the pointer-loop hooks of their modes, which keep a rubber-band copy
// of the shape on the screen by exclusive-or until the shape is accepted.

#include "ui/keys.h"

namespace talven {

struct System;

// DRAW LINE, also Alt-L in view mode: a start point, then segments until Esc, each starting
// where the last one ended.
void drawLineCommand(System& system);
// DRAW BOX: an outline rectangle from the anchored corner to the pointer.
void drawBoxCommand(System& system);
// DRAW ELLIPSE: a centre, then the size point.
void drawEllipseCommand(System& system);
// DRAW POINT: draws into the page at every pointer move from a start point until Enter (a new
// start point) or Esc.
void drawPointCommand(System& system);

// The hooks of `PointerMode` 3 (the rubber-band line from the pointer to the anchor), 6 (the
// rubber-band ellipse around the anchor) and 8 (a page line from the pointer to the anchor,
// which then moves to the pointer, with the segment shown on the screen). None ends the loop.
bool rubberLineHook(System& system, const KeyEvent& key);
bool rubberEllipseHook(System& system, const KeyEvent& key);
bool etchHook(System& system, const KeyEvent& key);

}  // namespace talven
