#pragma once
// The pointer: a hand moved over the page window with the cursor keys, scrolling the window
// when pushed against a screen edge. `pointerLoop` is the one key loop of everything that
// points: the range selection, the drawing commands, TYPE, FAT BITS. Each runs it in its
// `PointerMode`, whose hook sees the keys the loop does not keep for itself.

#include <array>
#include <cstdint>
#include <string_view>

#include "draw/pointer_state.h"
#include "ui/keys.h"

namespace talven {

struct System;

// A mode's hook, called with the key after the loop's own handling; true ends the loop, which
// then returns that key.
using PointerHook = bool (*)(System& system, const KeyEvent& key);
// Called after each pointer move in a mode that does not hand moves to its hook (the soft
// font outline).
using PointerMoveHook = void (*)(System& system);

struct PointerModeHooks {
    PointerHook onKey = nullptr;
    PointerMoveHook afterMove = nullptr;
};

// Runs until Enter, F2, Esc, or a hook that asks to finish; returns that key.
KeyEvent pointerLoop(System& system, PointerMode mode);

// The page position under the pointer: the window's top row plus the pointer line, the
// window's left byte plus the pointer pel. While the first corner floats it is moved to keep
// its distance from the pointer; either way that distance is taken anew.
PagePoint pointerPagePosition(System& system);

// Draws the hand at the pointer (removing it from where it was drawn), or removes it.
void drawPointer(System& system);
void removePointer(System& system);

// What a pointer move needs after it: when the pointer left the screen, the window scrolls
// (or the pointer stops at the edge) and the screen is redrawn.
void pointerEdgeRule(System& system, const KeyEvent& key);

// Redraws the window and forgets the marks that were on the screen.
void refreshUnderPointer(System& system);

// The Alt-I field "0000,0000": the pointer's page pel column and row.
void showPointerCoordinates(System& system);

// The instructions of a pointing step, framed at the top-left of the screen.
void showPointerPrompt(System& system, std::string_view text);

// The hand images, 32 × 24 pels, four bytes a row, most significant bit leftmost: the hand
// pointing up and left with its tip at the top-left pel, mirrored left to right (tip at the
// top-right), flipped top to bottom (tip at the bottom-left), and both.
using PointerImage = std::array<std::uint32_t, 24>;
inline constexpr int kPointerWidth = 32;
inline constexpr int kPointerHeight = 24;
enum class PointerImageKind : std::uint8_t { Plain = 0, Mirrored = 1, Flipped = 2, Both = 3 };
const PointerImage& pointerImage(PointerImageKind kind);

}  // namespace talven
