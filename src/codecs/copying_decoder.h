#pragma once
// The row decoder of formats whose rows lie in the file as they are, in the page's sense
// (Microsoft Paint, EFS): it passes the input window through unchanged. Placement cuts the
// stream into rows, so a call may hand over any amount; it takes all the input it is given.

namespace talven {

struct System;

void installCopyingDecoder(System& system);

}  // namespace talven
