#pragma once
// The commands of the print submenu (RANGE, PAGE, LINEF, SPACE; GO is printGoCommand), the
// print file of PRINT FILE, and COM INIT of the printer settings. The submenu itself and the
// file name prompt are the shell's: it runs the submenu as a level of PRINT PRINTER and PRINT
// FILE.

namespace talven {

struct System;

// RANGE: the two-corner selection; the current range changes only when it ends with Enter.
void printRangeCommand(System& system);
// PAGE: a form feed (0Ch), then a blip.
void printPageCommand(System& system);
// LINEF: carriage return and line feed (0Dh 0Ah), then a blip.
void printLineFeedCommand(System& system);
// SPACE: one blank (20h), then a blip.
void printSpaceCommand(System& system);

// COM INIT: on a serial port, a blip and the BIOS initialisation of the port with serialBaud OR
// serialFrame (a port that does not answer gives a blop after the blip); on a parallel port a
// blop and nothing else.
void comInitCommand(System& system);

// PRINT PRINTER: the bytes go to the port of the settings.
void printToPort(System& system);
// PRINT FILE, once the name is in fileSpec: creates the print file (with the overwrite question)
// and sends the bytes into it. When it cannot be created, or the user keeps the old file: a
// blip, "ERROR OPENING FILE", a key, a redraw, and false (the name is asked for again).
bool createPrintFile(System& system);
// The print submenu is left: the print file is closed and the bytes go to the port again.
void closePrintFile(System& system);

}  // namespace talven
