#pragma once
// The two confirmation tones through the PC speaker.

namespace talven {

struct System;

// Upward sweep: confirms.
void blip(System& system);
// Downward sweep: refuses or warns.
void blop(System& system);

}  // namespace talven
