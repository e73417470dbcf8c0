#pragma once
// The DRAW MANDEL commands: the range, the six numbers, GO and ZOOM. (COLOR 0 … 4 and DITHER
// are option commands; PLANES is the display's colour planes setting.)

namespace talven {

struct System;

// RANGE: the range the picture goes into. Esc, or a range without width or height, gives
// three blops and changes nothing.
void mandelRangeCommand(System& system);

// PMAX, PMIN, QMAX, QMIN, ITER, MODULUS: number entry.
void mandelPmaxCommand(System& system);
void mandelPminCommand(System& system);
void mandelQmaxCommand(System& system);
void mandelQminCommand(System& system);
void mandelIterCommand(System& system);
void mandelModulusCommand(System& system);

// GO: the picture into the Mandelbrot range through the transfer window; Esc stops it after
// the current row and keeps the rows placed. Refuses, with a message, to start without a range
// or without all six numbers.
[[noreturn]] void mandelGoCommand(System& system);

// ZOOM: new bounds from a rectangle selected over the last picture; the range stays.
void mandelZoomCommand(System& system);

}  // namespace talven
