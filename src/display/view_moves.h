#pragma once
// The moves of the page window: every movement key of view mode, and the scrolling the pointer
// causes at the screen edges, go through moveBack and moveForward, which keep the window
// inside the page and blop when a move is refused.

#include <cstdint>

#include "ui/key_state.h"

namespace talven {

struct System;

// Steps of 128 bytes and more move through the page (rows and bands); smaller steps move
// sideways within the row, byte by byte, and stop at the margin.
inline constexpr std::uint16_t kRowStepThreshold = 128;

// Towards the page start by `bytes`.
void moveBack(System& system, std::uint16_t bytes);
// Towards the page end by `bytes`, never past the scroll limit of the view in force.
void moveForward(System& system, std::uint16_t bytes);

// Home: the page's top-left. End: the limit of the view in force. Ctrl-Home and Ctrl-End: the
// top and the bottom of the page keeping the window's column.
void windowToTopLeft(System& system);
void windowToLimit(System& system);
void windowToTop(System& system);
void windowToBottom(System& system);

// Shift (either key) asks for the fine step, a merged repeat (step 2 or more) for the fast
// one; Shift takes precedence.
enum class StepSize : std::uint8_t { Normal, Fine, Fast };
StepSize stepSize(const KeyEvent& key);

// The movement and position keys of view mode: moves the window and returns true, or returns
// false for any other key.
bool viewMoveKey(System& system, const KeyEvent& key);

}  // namespace talven
