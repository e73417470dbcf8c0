#pragma once
// From process start to the root menu.

namespace talven {

struct System;

// Runs start-up and then the menu loop until the program exits (ProcessExit is thrown).
[[noreturn]] void startUp(System& system);

}  // namespace talven
