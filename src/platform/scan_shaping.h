#pragma once
// How a scanner back-end turns light into the black and white pels of a delivered line. Each
// pel of the line is looked at in a few samples of light (0 black to 255 white), and the mode
// byte decides:
//
//   NORMAL (2-value normal): white when the mean of the samples reaches the threshold;
//   2-OR   (2-value or):     black when any sample lies below the threshold, so thin dark lines
//                            survive a reduction;
//   DITHER:                  the mean against a 4 × 4 ordered (Bayer) threshold matrix, which
//                            renders grey as a pattern of dots.
//
// DENSITY moves the threshold: STANDRD 128, DARK 96 (a dark picture comes out lighter), LIGHT
// 160; with DITHER the whole matrix moves by the same amount.

#include <cstdint>
#include <span>

#include "platform/scanner_driver.h"

namespace talven::platform {

// The NORMAL and 2-OR threshold of a density.
int scanThreshold(ScanDensity density);

// Writes the line's pels into `out` (set bit white, leftmost pel in the most significant bit):
// pel i from samples [i × samplesPerPel, (i + 1) × samplesPerPel). `lineIndex` places the
// dither matrix. Pels beyond the samples given, and the pad bits of the last byte, are white.
void binariseLine(const ScanParameters& parameters, std::span<const std::uint8_t> samples,
                  int samplesPerPel, int lineIndex, std::span<std::uint8_t> out);

}  // namespace talven::platform
