#pragma once
// TYPE (DRAW TEXT TYPE, TYPE TYPE, Alt-T in view mode): every key typed at the pointer puts
// its character of the current font into the page and onto the screen, at any pel column, in
// the text scale and attribute of the settings, and moves the pointer one 8-pel cell right
// (Backspace one cell left, erasing nothing). Enter starts a new line 14 lines further down at
// the left edge, whatever the font height and scale; Esc or F2 ends the command.

namespace talven {

struct System;
struct KeyEvent;

void typeCommand(System& system);

// The hook of PointerMode::Type: types the key at the pointer. Never ends the loop.
bool typeKeyHook(System& system, const KeyEvent& key);

}  // namespace talven
