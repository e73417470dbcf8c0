#pragma once
// The PC keyboard's scan codes as the BIOS keyboard service reports them (the high byte of a
// buffer word; the low byte holds the character, or 0 for a key without one) and the bits of
// its shift-state byte. They are facts of the PC, not of any program, so they live here in the
// virtual PC: the front-end's host key translation builds buffer words from them, and the
// system's key record (ui/key_state.h) names its key indexes and the full codes it tests for
// with them. Codes follow scan code set 1 of the 84-key keyboard; the combinations that have
// no key of their own (Alt-digits, Ctrl-cursor keys, Shift-, Ctrl- and Alt-function keys) are
// the codes the standard read function of interrupt 16h returns for them.

#include <cstdint>

namespace talven::platform {

// A BIOS buffer word: scan code high, character low.
constexpr std::uint16_t keyCode(std::uint8_t scan, std::uint8_t character = 0) {
    return static_cast<std::uint16_t>((scan << 8) | character);
}

namespace scancode {
// A code put in the buffer without a key: a character typed by its number on the keypad.
inline constexpr std::uint8_t kNone = 0x00;

inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t k1 = 0x02;  // the digit row: 1 … 9 are 02h … 0Ah, 0 is 0Bh
inline constexpr std::uint8_t k0 = 0x0B;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kSpace = 0x39;
inline constexpr std::uint8_t kDot = 0x34;
inline constexpr std::uint8_t kSlash = 0x35;

// The letters, in the rows of the keyboard.
inline constexpr std::uint8_t kQ = 0x10;
inline constexpr std::uint8_t kW = 0x11;
inline constexpr std::uint8_t kE = 0x12;
inline constexpr std::uint8_t kR = 0x13;
inline constexpr std::uint8_t kT = 0x14;
inline constexpr std::uint8_t kY = 0x15;
inline constexpr std::uint8_t kU = 0x16;
inline constexpr std::uint8_t kI = 0x17;
inline constexpr std::uint8_t kO = 0x18;
inline constexpr std::uint8_t kP = 0x19;
inline constexpr std::uint8_t kA = 0x1E;
inline constexpr std::uint8_t kS = 0x1F;
inline constexpr std::uint8_t kD = 0x20;
inline constexpr std::uint8_t kF = 0x21;
inline constexpr std::uint8_t kG = 0x22;
inline constexpr std::uint8_t kH = 0x23;
inline constexpr std::uint8_t kJ = 0x24;
inline constexpr std::uint8_t kK = 0x25;
inline constexpr std::uint8_t kL = 0x26;
inline constexpr std::uint8_t kZ = 0x2C;
inline constexpr std::uint8_t kX = 0x2D;
inline constexpr std::uint8_t kC = 0x2E;
inline constexpr std::uint8_t kV = 0x2F;
inline constexpr std::uint8_t kB = 0x30;
inline constexpr std::uint8_t kN = 0x31;
inline constexpr std::uint8_t kM = 0x32;

// The function keys. With Shift they read 54h … 5Dh, with Ctrl 5Eh … 67h.
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kF2 = 0x3C;
inline constexpr std::uint8_t kF3 = 0x3D;
inline constexpr std::uint8_t kF4 = 0x3E;
inline constexpr std::uint8_t kF5 = 0x3F;
inline constexpr std::uint8_t kF6 = 0x40;
inline constexpr std::uint8_t kF7 = 0x41;
inline constexpr std::uint8_t kF8 = 0x42;
inline constexpr std::uint8_t kF9 = 0x43;
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kShiftF1 = 0x54;
inline constexpr std::uint8_t kCtrlF1 = 0x5E;
inline constexpr std::uint8_t kAltF1 = 0x68;
inline constexpr std::uint8_t kAltF2 = 0x69;
inline constexpr std::uint8_t kAltF3 = 0x6A;
inline constexpr std::uint8_t kAltF4 = 0x6B;
inline constexpr std::uint8_t kAltF5 = 0x6C;
inline constexpr std::uint8_t kAltF6 = 0x6D;
inline constexpr std::uint8_t kAltF7 = 0x6E;
inline constexpr std::uint8_t kAltF8 = 0x6F;
inline constexpr std::uint8_t kAltF9 = 0x70;
inline constexpr std::uint8_t kAltF10 = 0x71;

// The keypad block, 47h … 53h: the cursor and paging keys share their keys with the digits.
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kKeypadMinus = 0x4A;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kKeypad5 = 0x4C;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kKeypadPlus = 0x4E;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;

// The cursor and paging keys with Ctrl.
inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kCtrlPgUp = 0x84;

// The digit row with Alt: Alt-1 … Alt-9 are 78h … 80h, Alt-0 is 81h.
inline constexpr std::uint8_t kAlt1 = 0x78;
inline constexpr std::uint8_t kAlt0 = 0x81;
}  // namespace scancode

// Bits of the BIOS shift-state byte (0040h:0017h), which function 2 of interrupt 16h reads.
namespace shift {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
// Either Shift key; the keys held, without the lock states.
inline constexpr std::uint8_t kEitherShift = kRightShift | kLeftShift;
inline constexpr std::uint8_t kHeldKeys = kEitherShift | kCtrl | kAlt;
}  // namespace shift

// The keypad block from Home to Insert (47h … 52h, the cursor and paging keys, keypad minus, 5
// and plus): the keys whose repeats, while held, the system merges into faster moves.
constexpr bool isKeypadScan(std::uint8_t scan) {
    return scan >= scancode::kHome && scan <= scancode::kInsert;
}

}  // namespace talven::platform
