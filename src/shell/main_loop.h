#pragma once
// The alternation of root menu and view mode, and the frames every unwind lands on.

namespace talven {

struct System;

// Never returns; the program ends through exitProgram.
[[noreturn]] void runMainLoop(System& system);

}  // namespace talven
