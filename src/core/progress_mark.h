#pragma once
// The hourglass that long operations show: six phases of 48 × 40 pels, copied straight into
// display memory at pel column 208, screen line 64.

namespace talven {

struct System;

// Next phase (5 wraps to 0), drawn.
void progressTick(System& system);
// Phase 0, drawn.
void progressReset(System& system);

}  // namespace talven
