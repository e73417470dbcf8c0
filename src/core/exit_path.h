#pragma once
// The one way out of the program, and the debugger's breakpoints along the way in.

#include <cstdint>

namespace talven {

struct System;

// Restores what start-up changed (the Ctrl-Break vector, EMS, the video mode), says farewell
// and ends the process (ProcessExit is thrown by the virtual PC).
[[noreturn]] void exitProgram(System& system);
// Debugger breakpoint point n: a trap when the settings name this point.
void debugPoint(System& system, std::uint8_t point);

}  // namespace talven
