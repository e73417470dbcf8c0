#pragma once
// The SDL2 window: shows the virtual PC's screen scaled with the right aspect, feeds it PC
// key codes and the mouse, plays the speaker. Runs on the main thread until the system ends.

#include "app/engine.h"

namespace talven::app {

// True when a window can be opened (an X11 or Wayland display is set).
bool displayAvailable();

// Opens the window, starts the engine and runs until the system ends; returns the program's
// exit code (1 without starting the system when no window can be opened). Without a sound
// output the system runs silently, and one line on standard error says so.
int runSdlFrontEnd(Engine& engine);

}  // namespace talven::app
