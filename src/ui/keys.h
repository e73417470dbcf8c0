#pragma once
// Every key the system reads comes through readKey: the BIOS keyboard, the mouse and the
// keystroke stream (the command line or a macro, with its escape language), with the global
// keys handled on the way and each key translated into a key index.

#include <cstdint>
#include <optional>
#include <span>

#include "ui/key_state.h"

namespace talven {

struct System;

// The key index of a scan code.
std::uint16_t keyIndex(std::uint8_t scan);

// Starts the stream at the command line's first character (after start-up's skips).
void startCommandLineStream(System& system, std::size_t position);
void stopStream(System& system);

KeyEvent readKey(System& system);
std::optional<KeyEvent> pollKeyboard(System& system);
std::optional<KeyEvent> pollMouse(System& system);
// The next key as the menu loop and the lists read it: the keyboard and the keystroke stream
// first, then the mouse when there is one; `fromMouse` tells which gave it.
KeyEvent readKeyWithSource(System& system, bool& fromMouse);
// A key code, or 0 after one to two seconds without a key.
std::uint16_t waitKeyOrTimeout(System& system);
void flushMouse(System& system);
// File transfers: false when the user pressed Esc.
bool pollAbort(System& system, std::uint32_t amount);

// Edits the text in `buffer` (at least `length` bytes) at the text cursor; returns the key
// that ended the edit: Enter, Esc or F1.
KeyEvent lineEdit(System& system, std::span<std::uint8_t> buffer, int length);

}  // namespace talven

namespace talven {

// Any loop that polls for input without readKey must wait through this when nothing came,
// so that the machine can tell the system is idle: take the generation before polling.
std::uint64_t inputGeneration(System& system);
void waitForInput(System& system, std::uint64_t seenGeneration);

}  // namespace talven
