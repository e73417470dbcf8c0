#pragma once
// PRINT … GO: prints the current range on the printer model of the settings, through the strip
// engine and the model's driver, every byte through sendByte (a port or the print file).

namespace talven {

struct System;

void printGoCommand(System& system);

}  // namespace talven
