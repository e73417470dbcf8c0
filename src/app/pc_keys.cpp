/*
 * Translates a physical key and a modifier state into the 16-bit code of the PC BIOS by looking it
 * up in one constant table, kKeys. The small constexpr builders fill that table at compile time,
 * and biosKeyCode picks a column of the matching row: Alt, then Ctrl, then Shift as the row's rule
 * lets a lock key invert it. A code of 0 stands for no code throughout and leaves as an empty
 * optional. AltKeypadEntry holds the only changing state, a number typed between keyDown calls and
 * handed over by keyUp. The two do not overlap, because keypad digits have no Alt code in the
 * table.
 */
#include "app/pc_keys.h"

#include <array>

#include "platform/scan_codes.h"

namespace talven::app {

namespace {

// SDL's KMOD_SCROLL (SDL 2.0.18 on), which the older SDL headers of the page build lack.
constexpr int kModScrollLock = 0x8000;

namespace scancode = platform::scancode;
namespace shift = platform::shift;
using platform::keyCode;

// How Shift is applied to a key: Caps Lock inverts it for letters, Num Lock for the keypad
// digits and point (whose `shifted` column holds the numeric code).
enum class ShiftRule : std::uint8_t { Plain, Letter, Keypad };

// One key of the US keyboard with its codes plain, with Shift, with Ctrl and with Alt, as
// the standard BIOS read function returns them; 0 means the combination gives no code.
struct KeyRow {
    SDL_Scancode scancode;
    std::uint16_t plain;
    // For keypad rows this is the numeric code, reached with Num Lock or Shift but not with both.
    std::uint16_t shifted;
    std::uint16_t ctrl;
    // Wins over the other columns: while Alt is held, neither Ctrl nor Shift nor a lock key
    // changes the result.
    std::uint16_t alt;
    // Decides which lock key, if any, inverts Shift in biosKeyCode; Plain rows follow Shift alone.
    ShiftRule rule;
};

// A letter: Ctrl gives the control character 01h-1Ah, Alt the scan code with character 0.
constexpr KeyRow letter(SDL_Scancode scancode, std::uint8_t scan, char lower) {
    // `lower` must be a lowercase ASCII letter, since the arithmetic below counts from 'a'. For Q
    // (scan 10h, 'q') the codes are 1071h plain, 1051h with Shift, 1011h with Ctrl (the 17th
    // letter) and 1000h with Alt.
    const auto c = static_cast<std::uint8_t>(lower);
    return KeyRow{scancode,
                  keyCode(scan, c),
                  keyCode(scan, static_cast<std::uint8_t>(c - 'a' + 'A')),
                  keyCode(scan, static_cast<std::uint8_t>(c - 'a' + 1)),
                  keyCode(scan, 0),
                  ShiftRule::Letter};
}

// The digit row: Alt-1 ... Alt-0 give 78h ... 81h with character 0; Ctrl gives a code only on
// 2 (NUL), 6 (RS) and the minus key (US).
constexpr KeyRow digit(SDL_Scancode scancode, std::uint8_t scan, char plain, char shifted,
                       std::uint16_t ctrl) {
    // The Alt scan code keeps the key's distance from the 1 key: 0 has scan 0Bh, nine past 02h, so
    // it gives 78h + 9 = 81h. Minus and equals carry the run on to 82h and 83h, written out in
    // their own rows. `ctrl` is a whole code, not a character, so that Ctrl-2 can be 0300h, which
    // differs from the 0 that means no code.
    return KeyRow{scancode,
                  keyCode(scan, static_cast<std::uint8_t>(plain)),
                  keyCode(scan, static_cast<std::uint8_t>(shifted)),
                  ctrl,
                  keyCode(static_cast<std::uint8_t>(scan - scancode::k1 + scancode::kAlt1), 0),
                  ShiftRule::Plain};
}

constexpr KeyRow punctuation(SDL_Scancode scancode, std::uint8_t scan, char plain, char shifted,
                             std::uint16_t ctrl = 0) {
    // Alt gives no code for these keys, and Ctrl only where the caller passes one, as for the
    // brackets and the backslash.
    return KeyRow{scancode,
                  keyCode(scan, static_cast<std::uint8_t>(plain)),
                  keyCode(scan, static_cast<std::uint8_t>(shifted)),
                  ctrl,
                  0,
                  ShiftRule::Plain};
}

// F1-F10: scan codes 3Bh-44h; with Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h.
constexpr KeyRow function(SDL_Scancode scancode, int n) {
    // Counted from 0 so that it can be added to the first scan code of each run: F10 gives 9,
    // hence 3Bh + 9 = 44h plain and 54h + 9 = 5Dh with Shift. `n` must stay within 1 to 10, or a
    // code would run into the next group.
    const auto i = static_cast<std::uint8_t>(n - 1);
    return KeyRow{scancode,
                  keyCode(static_cast<std::uint8_t>(scancode::kF1 + i), 0),
                  keyCode(static_cast<std::uint8_t>(scancode::kShiftF1 + i), 0),
                  keyCode(static_cast<std::uint8_t>(scancode::kCtrlF1 + i), 0),
                  keyCode(static_cast<std::uint8_t>(scancode::kAltF1 + i), 0),
                  ShiftRule::Plain};
}

// A cursor key of the grey block: the same code with or without Shift, whatever Num Lock says.
constexpr KeyRow cursor(SDL_Scancode scancode, std::uint8_t scan, std::uint8_t ctrlScan) {
    // Ctrl has a scan code of its own here, such as 77h for Home in place of 47h; a `ctrlScan` of
    // 0 means that Ctrl gives no code.
    return KeyRow{scancode,
                  keyCode(scan, 0),
                  keyCode(scan, 0),
                  ctrlScan != 0 ? keyCode(ctrlScan, 0) : std::uint16_t{0},
                  0,
                  ShiftRule::Plain};
}

// A keypad key that is a cursor key or a digit depending on Num Lock and Shift.
constexpr KeyRow keypad(SDL_Scancode scancode, std::uint8_t scan, char numeric,
                        std::uint8_t ctrlScan) {
    // The cursor code stands in the plain column and the digit in the shifted one, so keypad 7 is
    // 4700h or 4737h. Alt stays 0, which leaves Alt with a digit to AltKeypadEntry.
    return KeyRow{scancode,
                  scan == scancode::kKeypad5 ? std::uint16_t{0}
                                             : keyCode(scan, 0),  // keypad 5 is no cursor key
                  keyCode(scan, static_cast<std::uint8_t>(numeric)),
                  ctrlScan != 0 ? keyCode(ctrlScan, 0) : std::uint16_t{0},
                  0,
                  ShiftRule::Keypad};
}

// The written-out codes have the scan code in the high byte and the character in the low one.
// findKey takes the first row that matches, so a second row for the same SDL key would never be
// used; the order is otherwise free. Two SDL keys may share codes, as Home and keypad 7 do.
constexpr std::array kKeys = {
    KeyRow{SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0, ShiftRule::Plain},
    digit(SDL_SCANCODE_1, 0x02, '1', '!', 0),
    digit(SDL_SCANCODE_2, 0x03, '2', '@', 0x0300),
    digit(SDL_SCANCODE_3, 0x04, '3', '#', 0),
    digit(SDL_SCANCODE_4, 0x05, '4', '$', 0),
    digit(SDL_SCANCODE_5, 0x06, '5', '%', 0),
    digit(SDL_SCANCODE_6, 0x07, '6', '^', 0x071E),
    digit(SDL_SCANCODE_7, 0x08, '7', '&', 0),
    digit(SDL_SCANCODE_8, 0x09, '8', '*', 0),
    digit(SDL_SCANCODE_9, 0x0A, '9', '(', 0),
    digit(SDL_SCANCODE_0, 0x0B, '0', ')', 0),
    KeyRow{SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, ShiftRule::Plain},
    KeyRow{SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300, ShiftRule::Plain},
    KeyRow{SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0, ShiftRule::Plain},
    KeyRow{SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0, 0, ShiftRule::Plain},
    letter(SDL_SCANCODE_Q, 0x10, 'q'),
    letter(SDL_SCANCODE_W, 0x11, 'w'),
    letter(SDL_SCANCODE_E, 0x12, 'e'),
    letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'),
    letter(SDL_SCANCODE_U, 0x16, 'u'),
    letter(SDL_SCANCODE_I, 0x17, 'i'),
    letter(SDL_SCANCODE_O, 0x18, 'o'),
    letter(SDL_SCANCODE_P, 0x19, 'p'),
    punctuation(SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1A1B),
    punctuation(SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1B1D),
    KeyRow{SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0, ShiftRule::Plain},
    letter(SDL_SCANCODE_A, 0x1E, 'a'),
    letter(SDL_SCANCODE_S, 0x1F, 's'),
    letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'),
    letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'),
    letter(SDL_SCANCODE_L, 0x26, 'l'),
    punctuation(SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'),
    punctuation(SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'),
    punctuation(SDL_SCANCODE_GRAVE, 0x29, '`', '~'),
    punctuation(SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x2B1C),
    // The key left of Enter on ISO keyboards sits where the US backslash is.
    punctuation(SDL_SCANCODE_NONUSHASH, 0x2B, '\\', '|', 0x2B1C),
    letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'),
    letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_M, 0x32, 'm'),
    punctuation(SDL_SCANCODE_COMMA, 0x33, ',', '<'),
    punctuation(SDL_SCANCODE_PERIOD, 0x34, '.', '>'),
    punctuation(SDL_SCANCODE_SLASH, 0x35, '/', '?'),
    KeyRow{SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0, 0, ShiftRule::Plain},
    KeyRow{SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920, ShiftRule::Plain},
    function(SDL_SCANCODE_F1, 1),
    function(SDL_SCANCODE_F2, 2),
    function(SDL_SCANCODE_F3, 3),
    function(SDL_SCANCODE_F4, 4),
    function(SDL_SCANCODE_F5, 5),
    function(SDL_SCANCODE_F6, 6),
    function(SDL_SCANCODE_F7, 7),
    function(SDL_SCANCODE_F8, 8),
    function(SDL_SCANCODE_F9, 9),
    function(SDL_SCANCODE_F10, 10),
    keypad(SDL_SCANCODE_KP_7, 0x47, '7', 0x77),
    keypad(SDL_SCANCODE_KP_8, 0x48, '8', 0),
    keypad(SDL_SCANCODE_KP_9, 0x49, '9', 0x84),
    KeyRow{SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0, 0, ShiftRule::Plain},
    keypad(SDL_SCANCODE_KP_4, 0x4B, '4', 0x73),
    keypad(SDL_SCANCODE_KP_5, 0x4C, '5', 0),
    keypad(SDL_SCANCODE_KP_6, 0x4D, '6', 0x74),
    KeyRow{SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0, 0, ShiftRule::Plain},
    keypad(SDL_SCANCODE_KP_1, 0x4F, '1', 0x75),
    keypad(SDL_SCANCODE_KP_2, 0x50, '2', 0),
    keypad(SDL_SCANCODE_KP_3, 0x51, '3', 0x76),
    keypad(SDL_SCANCODE_KP_0, 0x52, '0', 0),
    keypad(SDL_SCANCODE_KP_PERIOD, 0x53, '.', 0),
    KeyRow{SDL_SCANCODE_NONUSBACKSLASH, 0x565C, 0x567C, 0, 0, ShiftRule::Plain},
    // The enhanced keyboard's extra keys read as their 84-key equivalents.
    KeyRow{SDL_SCANCODE_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0, ShiftRule::Plain},
    KeyRow{SDL_SCANCODE_KP_DIVIDE, 0x352F, 0x352F, 0, 0, ShiftRule::Plain},
    cursor(SDL_SCANCODE_HOME, 0x47, 0x77),
    cursor(SDL_SCANCODE_UP, 0x48, 0),
    cursor(SDL_SCANCODE_PAGEUP, 0x49, 0x84),
    cursor(SDL_SCANCODE_LEFT, 0x4B, 0x73),
    cursor(SDL_SCANCODE_RIGHT, 0x4D, 0x74),
    cursor(SDL_SCANCODE_END, 0x4F, 0x75),
    cursor(SDL_SCANCODE_DOWN, 0x50, 0),
    cursor(SDL_SCANCODE_PAGEDOWN, 0x51, 0x76),
    cursor(SDL_SCANCODE_INSERT, 0x52, 0),
    cursor(SDL_SCANCODE_DELETE, 0x53, 0),
};

// The pointer leads into the constant table, so it stays valid and the caller owns nothing.
const KeyRow* findKey(SDL_Scancode scancode) {
    for (const KeyRow& row : kKeys) {
        if (row.scancode == scancode) return &row;
    }
    return nullptr;
}

// Relies on SDL numbering these ten keys in one run that ends with 0. The keypad point comes after
// it and is not a digit here, so it abandons a number being typed.
bool isKeypadDigit(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0;
}

// Only meaningful for a key that isKeypadDigit accepts.
int keypadDigitValue(SDL_Scancode scancode) {
    // SDL numbers the keypad 1 ... 9, 0.
    return scancode == SDL_SCANCODE_KP_0 ? 0 : static_cast<int>(scancode - SDL_SCANCODE_KP_1) + 1;
}

bool isAltKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

// The range from left Ctrl to right GUI covers both sides of Ctrl, Shift, Alt and GUI, which SDL
// numbers in a row.
bool isModifierOrLock(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
           scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
           scancode == SDL_SCANCODE_SCROLLLOCK;
}

// Tests the whole code and not its character, so codes with character 0, such as 0300h or 4700h,
// pass.
std::optional<std::uint16_t> nonZero(std::uint16_t value) {
    if (value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint16_t> biosKeyCode(SDL_Scancode scancode, SDL_Keymod mod) {
    const KeyRow* row = findKey(scancode);
    if (row == nullptr) return std::nullopt;
    // A 0 in the chosen column ends the lookup without trying the next one: Ctrl-Alt with a key
    // that has no Alt code gives nothing, not its Ctrl code.
    if ((mod & KMOD_ALT) != 0) return nonZero(row->alt);
    if ((mod & KMOD_CTRL) != 0) return nonZero(row->ctrl);
    bool shifted = (mod & KMOD_SHIFT) != 0;
    // Inverting, not setting, makes Shift undo the lock: with Caps Lock on, Q gives 1051h and
    // Shift-Q gives 1071h.
    if (row->rule == ShiftRule::Letter && (mod & KMOD_CAPS) != 0) shifted = !shifted;
    if (row->rule == ShiftRule::Keypad && (mod & KMOD_NUM) != 0) shifted = !shifted;
    return nonZero(shifted ? row->shifted : row->plain);
}

std::uint8_t biosShiftFlags(SDL_Keymod mod) {
    std::uint8_t flags = 0;
    // The two Shift keys have a bit each, while the Ctrl and Alt masks match either side and share
    // one bit.
    if ((mod & KMOD_RSHIFT) != 0) flags |= shift::kRightShift;
    if ((mod & KMOD_LSHIFT) != 0) flags |= shift::kLeftShift;
    if ((mod & KMOD_CTRL) != 0) flags |= shift::kCtrl;
    if ((mod & KMOD_ALT) != 0) flags |= shift::kAlt;
    if ((mod & kModScrollLock) != 0) flags |= shift::kScrollLock;
    if ((mod & KMOD_NUM) != 0) flags |= shift::kNumLock;
    if ((mod & KMOD_CAPS) != 0) flags |= shift::kCapsLock;
    return flags;
}

// Neither Pause nor Scroll Lock has a row in kKeys, so biosKeyCode gives nothing for them and this
// test alone recognises the combination. Alt and Shift are not looked at.
bool isCtrlBreak(SDL_Scancode scancode, SDL_Keymod mod) {
    return (mod & KMOD_CTRL) != 0 &&
           (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK);
}

bool AltKeypadEntry::keyDown(SDL_Scancode scancode, SDL_Keymod mod) {
    // Has to come before the test below, which would otherwise take a Shift or lock key pressed in
    // mid-number for another key and clear the digits.
    if (isModifierOrLock(scancode)) return false;
    if ((mod & KMOD_ALT) == 0 || (mod & KMOD_CTRL) != 0 || !isKeypadDigit(scancode)) {
        // Any other key abandons a number being typed, as the BIOS does.
        active_ = false;
        value_ = 0;
        return false;
    }
    active_ = true;
    // The cast reduces the number modulo 256 at each digit, which gives the same result as
    // reducing it at the end: 3, 2, 1 goes 3, 32, 321 - 256 = 65, the character 'A'.
    value_ = static_cast<std::uint8_t>(value_ * 10 + keypadDigitValue(scancode));
    return true;
}

std::optional<std::uint16_t> AltKeypadEntry::keyUp(SDL_Scancode scancode, SDL_Keymod mod) {
    // `mod` has to be the state after the release. While the other Alt key is still down the
    // number is kept, and more digits can follow.
    if (!isAltKey(scancode) || (mod & KMOD_ALT) != 0 || !active_) return std::nullopt;
    // Copied first, because the entry is cleared for the next number before the result is
    // returned.
    const std::uint8_t value = value_;
    active_ = false;
    value_ = 0;
    // The value fits in the low byte, so the scan code is 0. A number that comes to 0 modulo 256,
    // such as 256 itself, gives nothing either.
    return nonZero(value);
}

bool isKeypadCode(std::uint16_t code) {
    // Only the scan code counts, so the answer is the same for a key's cursor code and its digit,
    // and for the grey key that shares the scan code.
    return platform::isKeypadScan(static_cast<std::uint8_t>(code >> 8));
}

}  // namespace talven::app
