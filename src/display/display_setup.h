#pragma once
// Display modes, their set-up and the adapter detection.

#include <cstdint>

namespace talven {

struct System;

// Start-up display set-up from the stored display-mode code (0 or an unknown code detects the
// adapter and stores the code found).
void startUpDisplay(System& system, std::uint8_t code);
// The display-mode code the adapter detection yields on this machine.
std::uint8_t detectAdapter(System& system);

}  // namespace talven
