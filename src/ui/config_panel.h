#pragma once
// ENVIRN CONFIG DISPLAY: the configuration panel, every printer and miscellaneous option with
// its text.

#include <string>

namespace talven {

struct System;

// The 14 lines of the panel, filled from the settings record and the display mode in force,
// joined by line feeds (code page 437).
std::string configurationPanelText(const System& system);

// `showSettings`: the panel at pel (64, 32), a key, a blip, the page window redrawn; ends the
// command.
[[noreturn]] void showSettings(System& system);

}  // namespace talven
