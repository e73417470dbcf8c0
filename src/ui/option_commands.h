#pragma once
// The option commands: each stores one value, in the settings record or in the
// options kept outside it, and most confirm with the setting-changed panel, which ends the
// command and closes its menu level. The menu tree binds each item to one of these with the
// value of the item; the values are the stored ones (field values, not item numbers).

#include <cstdint>

#include "ui/option_state.h"

namespace talven {

struct System;

// ---- ENVIRN CONFIG PRINTER.
// MODEL DOT/… and LASER/…: `printerModel` and its `headPins` (model 0 … 13).
[[noreturn]] void selectPrinterModel(System& system, std::uint16_t model);
// PORT LPT 1 … 3 and COM 1 … 3: `printerPort` 0 … 5.
[[noreturn]] void selectPrinterPort(System& system, std::uint16_t port);
// PORT COM BAUD: `serialBaud` 80h, A0h, C0h, E0h.
[[noreturn]] void selectSerialBaud(System& system, std::uint8_t baud);
// PORT COM PARITY: `serialFrame` 03h, 1Ah, 02h.
[[noreturn]] void selectSerialFrame(System& system, std::uint8_t frame);
// DENSITY 1 … 6: `printDensity` 0 … 5, confirmed with the text of the stored value.
[[noreturn]] void selectPrintDensity(System& system, std::uint8_t density);
// ORIENT PORTR / LAND: `printOrientation` 0 / 1, no panel. With the HP LaserJet a blip and
// the menu stays (the command returns); with any other model the command ends silently.
void selectPrintOrientation(System& system, std::uint8_t orientation);
// NEGATE NEGATE / POSIT: `printNegative` 1 / 0.
[[noreturn]] void selectPrintNegative(System& system, std::uint8_t negative);
// STRIKES ONE / TWO: `twoStrikes` 0 / 1.
[[noreturn]] void selectStrikes(System& system, std::uint8_t twoStrikes);

// ---- ENVIRN CONFIG BLIP, CLEAN, RANGE.
// BLIP ON / QUIET: `quiet` 0 / 1.
[[noreturn]] void selectQuiet(System& system, std::uint8_t quiet);
// CLEAN LEAVE / CLEAN: `CleanMode` 0 / 1.
[[noreturn]] void selectCleanMode(System& system, std::uint8_t cleanMode);
// RANGE BOX / LINE: the range indicator; no panel, no sound, the menu stays.
void selectRangeIndicator(System& system, RangeIndicator indicator);

// ---- TYPE (also DRAW TEXT).
// COLOR: `textAttribute` 0 … 7.
[[noreturn]] void selectTextAttribute(System& system, std::uint16_t attribute);
// SCALE HALF / 1 / 2 / 4: `textScale` 0, 1, 2, 4.
[[noreturn]] void selectTextScale(System& system, std::uint16_t scale);
// Makes font slot `slot` the current and the remembered font and returns true; an empty slot,
// or one that does not exist, is refused with three blops and changes nothing.
bool takeFontSlot(System& system, int slot);
// FONT 0 … 4: the current and remembered font. An empty slot gives three blops and the menu
// stays (the command returns with nothing changed).
void selectTextFont(System& system, int slot);

// ---- SCAN … DEFAULT NEGATE POSIT / NEGATE: `scanNegative` 0 / 1.
[[noreturn]] void selectScanNegative(System& system, std::uint8_t negative);

// ---- The breakpoint menu 0 … 9: `breakPoint`.
[[noreturn]] void selectBreakPoint(System& system, std::uint8_t breakPoint);

// ---- DRAW (options not saved).
// WIDTH 1 … 8: the pen width.
[[noreturn]] void selectPenWidth(System& system, std::uint16_t width);
// APPLY: `ApplyMode` 0 … 5.
[[noreturn]] void selectApplyMode(System& system, std::uint8_t mode);
// MANDEL COLOR 0 … 4: the colour shift.
[[noreturn]] void selectColourShift(System& system, std::uint8_t shift);
// MANDEL COLOR DITHER ON / F-Off (1 / 0): a blop, and the menu stays.
void selectDither(System& system, std::uint8_t dither);

// ---- ENVIRN ERASE YES: erases the page and closes the ERASE menu.
[[noreturn]] void erasePageCommand(System& system);

}  // namespace talven
