#pragma once
// The SDL2 window: shows the virtual PC's screen scaled with the right aspect, feeds it PC
// key codes and the mouse, plays the speaker. Runs on the main thread until the system ends.

#include "app/engine.h"

namespace talven::app {

struct WindowSize {
    int width = 0;
    int height = 0;

    bool operator==(const WindowSize&) const = default;
};

// The size the window takes for a mode of `frameWidth` x `frameHeight` pels shown with width /
// height `displayAspect`, on a desktop with `roomWidth` x `roomHeight` pixels to spare: the
// largest whole multiple of the mode's width that fits, as high as the monitor's shape makes it
// (for square pels, as in 640 x 480, the same multiple of the height). Where not even one times
// the mode fits, the largest window of the monitor's shape that does.
WindowSize windowSizeFor(int frameWidth, int frameHeight, double displayAspect, int roomWidth,
                         int roomHeight);

// True when a window can be opened (an X11 or Wayland display is set).
bool displayAvailable();

// Opens the window, starts the engine and runs until the system ends; returns the program's
// exit code (1 without starting the system when no window can be opened). Without a sound
// output the system runs silently, and one line on standard error says so.
int runSdlFrontEnd(Engine& engine);

}  // namespace talven::app
