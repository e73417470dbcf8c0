#pragma once
// The options kept outside the settings record (not saved): line width, dot application mode, fill pattern, range indicator style, Mandelbrot colour shift and dither.

namespace talven {

struct OptionState {};

}  // namespace talven
