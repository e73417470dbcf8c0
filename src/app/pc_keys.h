#pragma once
// Host keys to PC keys. The window's key events become the 16-bit codes a US PC keyboard BIOS
// puts in its buffer (scan code of set 1 in the high byte, character in the low byte), worked
// out from the physical key and the modifier state the way the BIOS keyboard interrupt does:
// Alt first, then Ctrl, then Shift with Caps Lock (letters) or Num Lock (keypad). Combinations
// that only the enhanced read function of interrupt 16h reports (F11, F12, Alt-Enter,
// Ctrl-Up, Alt with the grey cursor keys and so on) are dropped, as the standard read function
// drops them. The translation works from physical keys, so the host's keyboard layout does not
// matter; text input events are never used.

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace talven::app {

// The BIOS key code of a key pressed with the modifiers in `mod`, or nothing when the
// combination puts nothing in the BIOS buffer (a modifier or lock key, a key the PC keyboard
// lacks, Alt with a keypad digit, which belongs to AltKeypadEntry).
std::optional<std::uint16_t> biosKeyCode(SDL_Scancode scancode, SDL_Keymod mod);

// A code of the keypad block (scan codes 47h to 52h: the cursor and paging keys, keypad
// minus, 5 and plus, Insert), whose repeats the system merges when they wait in the buffer.
// The front-end makes the repeats of such a key itself while it is held, once per frame.
bool isKeypadCode(std::uint16_t code);

// The BIOS shift-state byte (0040h:0017h) for a modifier state: 01h right Shift, 02h left
// Shift, 04h Ctrl, 08h Alt, 10h Scroll Lock, 20h Num Lock, 40h Caps Lock.
std::uint8_t biosShiftFlags(SDL_Keymod mod);

// Ctrl with Pause or with Scroll Lock: the PC's Ctrl-Break.
bool isCtrlBreak(SDL_Scancode scancode, SDL_Keymod mod);

// Character entry by number: holding Alt and typing a decimal number on the keypad gives, when
// Alt is released, that character (modulo 256) with scan code 0. A number of 0 gives nothing.
class AltKeypadEntry {
public:
    // A key went down; true when it was a keypad digit typed with Alt and is taken here. Shift,
    // Ctrl, Alt and the lock keys leave a number alone; any other key abandons it.
    bool keyDown(SDL_Scancode scancode, SDL_Keymod mod);
    // A key went up; when it was the last Alt key and digits were typed, the BIOS code to push.
    std::optional<std::uint16_t> keyUp(SDL_Scancode scancode, SDL_Keymod mod);

private:
    bool active_ = false;
    std::uint8_t value_ = 0;
};

}  // namespace talven::app
