#pragma once
// PRINT PRINTER and PRINT FILE: each runs the print submenu (RANGE, PAGE, LINEF, GO, CONFIG,
// SPACE) as a level of its own; PRINT FILE first asks for the print file, keeps it open while
// the submenu is shown and closes it when the submenu is left, however it is left.

#include "shell/menu_loop.h"

namespace talven {

struct System;

void printToPrinterCommand(System& system, const MenuNode& submenu);
void printToFileCommand(System& system, const MenuNode& submenu);

}  // namespace talven
