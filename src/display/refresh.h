#pragma once
// Redrawing the screen from the page.

namespace talven {

struct System;

// Copies the page rectangle under the page window into display memory. Uses the primary band
// cursor of the page store.
void refreshWindow(System& system);
// Alt-G: exclusive-ors the 16 × 16 pel grid into display memory.
void toggleGrid(System& system);

}  // namespace talven
