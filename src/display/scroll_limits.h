#pragma once
// The furthest positions of the page window: `scrollLimit` for the normal view and
// `magnifiedLimit` for the eight-times magnified one, as a band and an offset in it.

namespace talven {

struct System;

// From the display geometry, the colour planes in use and the page length. Called whenever
// one of them changes.
void computeScrollLimits(System& system);

}  // namespace talven
