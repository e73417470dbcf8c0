#pragma once
// Every key the system reads comes through readKey: the BIOS keyboard, the mouse and the
// keystroke stream (the command line or a macro, with its escape language), with the global
// keys handled on the way and each key translated into a key index.

#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

// Key indexes: the position of a key's scan code in the key index table.
namespace key {
inline constexpr std::uint16_t kEsc = 0;
inline constexpr std::uint16_t kEnter = 1;
inline constexpr std::uint16_t kLeft = 2;
inline constexpr std::uint16_t kRight = 3;
inline constexpr std::uint16_t kHome = 4;
inline constexpr std::uint16_t kUp = 5;
inline constexpr std::uint16_t kEnd = 6;
inline constexpr std::uint16_t kDown = 7;
inline constexpr std::uint16_t kPgUp = 8;
inline constexpr std::uint16_t kPgDn = 9;
inline constexpr std::uint16_t kSlash = 10;
inline constexpr std::uint16_t kDot = 11;
inline constexpr std::uint16_t kF1 = 12;  // F1 … F10 are 12 … 21
inline constexpr std::uint16_t kF10 = 21;
inline constexpr std::uint16_t kCtrlHome = 22;
inline constexpr std::uint16_t kCtrlEnd = 23;
inline constexpr std::uint16_t kCtrlLeft = 24;
inline constexpr std::uint16_t kCtrlRight = 25;
inline constexpr std::uint16_t kCtrlPgUp = 26;
inline constexpr std::uint16_t kCtrlPgDn = 27;
inline constexpr std::uint16_t kNoScan = 28;
inline constexpr std::uint16_t kOther = 29;
}  // namespace key

// Full BIOS key codes (scan code high, character low) the system tests for.
namespace keycode {
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kSlash = 0x352F;
inline constexpr std::uint16_t kAltQ = 0x1000;
inline constexpr std::uint16_t kAltG = 0x2200;
inline constexpr std::uint16_t kAltF = 0x2100;
inline constexpr std::uint16_t kAltV = 0x2F00;
inline constexpr std::uint16_t kAltB = 0x3000;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kDelete = 0x5300;
inline constexpr std::uint16_t kBackspace = 0x0E08;
}  // namespace keycode

struct KeyEvent {
    std::uint16_t code = 0;
    std::uint16_t index = key::kOther;
    std::uint8_t step = 0;   // 1 key press, 2 merged keypad repeats, 3 fast vertical motion
    std::uint8_t shift = 0;  // low four BIOS shift bits, or the motion's granularity

    std::uint8_t scan() const { return static_cast<std::uint8_t>(code >> 8); }
    std::uint8_t character() const { return static_cast<std::uint8_t>(code & 0xFF); }
};

// The key index of a scan code.
std::uint16_t keyIndex(std::uint8_t scan);

// Where the keystroke stream plays from.
enum class StreamSource : std::uint8_t { None, CommandLine, Macro };

struct KeyInput {
    StreamSource source = StreamSource::None;
    int macroDigit = 0;            // the slot when playing a macro (0 = the tenth slot)
    std::size_t position = 0;      // index of the next character in the source
    std::uint32_t abortCount = 0;  // pollAbort's running amount

    bool streamActive() const { return source != StreamSource::None; }
};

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
