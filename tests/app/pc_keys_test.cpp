/*
 * Checks how SDL scan codes and modifier states turn into 16-bit BIOS key codes, where the low
 * byte is the character, or 0 for a key without one. The table tests hand rows of KeyCase to
 * expectCodes, which calls biosKeyCode and compares both sides as text. Shift flags, Ctrl-Break
 * and the keypad block have checks of their own. AltKeypadEntry is the part that remembers earlier
 * keys, so its tests send presses and releases in typing order and read the number when the last
 * Alt goes up.
 */
#include "app/pc_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace talven::app {
namespace {

// Joining SDL modifier bits with | gives an int, which C++ does not turn back into the enum by
// itself. It is constexpr so that constant tables can use it too.
constexpr SDL_Keymod mods(int bits) {
    return static_cast<SDL_Keymod>(bits);
}

constexpr SDL_Keymod kNone = KMOD_NONE;
// The short names for Shift, Ctrl and Alt mean the left-hand key. Rows about the right-hand key
// spell out KMOD_RSHIFT, KMOD_RCTRL or KMOD_RALT, so a lookup that tests only one side fails.
constexpr SDL_Keymod kShift = KMOD_LSHIFT;
constexpr SDL_Keymod kCaps = KMOD_CAPS;
constexpr SDL_Keymod kCtrl = KMOD_LCTRL;
constexpr SDL_Keymod kAlt = KMOD_LALT;
constexpr SDL_Keymod kNum = KMOD_NUM;

// Turns a code into text so that a failed comparison prints 1E61 rather than a decimal number. No
// code becomes "none", which four hex digits can never equal, so a missing code is not mistaken
// for 0000.
std::string hexOrNone(std::optional<std::uint16_t> code) {
    if (!code) return "none";
    // Four digits and the terminator need five bytes, as a 16-bit value cannot print longer than
    // FFFF.
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(*code));
    return text;
}

// One key press: the key, the modifiers held with it and the code it must give. An expected
// nullopt means the press must give no code at all, which differs from a code whose character byte
// is 0.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keymod mod;
    std::optional<std::uint16_t> expected;
};

void expectCodes(std::initializer_list<KeyCase> cases) {
    for (const KeyCase& c : cases) {
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the name
        // tells which row failed.
        EXPECT_EQ(hexOrNone(biosKeyCode(c.scancode, c.mod)), hexOrNone(c.expected)) << c.name;
    }
}

// Shift and Caps Lock cancel each other, so both together give the small letter again. Ctrl keeps
// the low five bits of the letter: a is 61h and gives 01h, z is 7Ah and gives 1Ah. Alt wins over
// Shift and Ctrl and clears the character byte, leaving the scan code alone, as in 1000h for q.
TEST(PcKeys, LettersFollowShiftCapsLockCtrlAndAlt) {
    expectCodes({
        {"a", SDL_SCANCODE_A, kNone, 0x1E61},
        {"Shift-a", SDL_SCANCODE_A, kShift, 0x1E41},
        {"right Shift-a", SDL_SCANCODE_A, KMOD_RSHIFT, 0x1E41},
        {"Caps Lock a", SDL_SCANCODE_A, kCaps, 0x1E41},
        {"Caps Lock Shift-a", SDL_SCANCODE_A, mods(KMOD_CAPS | KMOD_LSHIFT), 0x1E61},
        {"z", SDL_SCANCODE_Z, kNone, 0x2C7A},
        {"m", SDL_SCANCODE_M, kNone, 0x326D},
        {"Ctrl-a", SDL_SCANCODE_A, kCtrl, 0x1E01},
        {"Ctrl-Shift-a", SDL_SCANCODE_A, mods(KMOD_LCTRL | KMOD_LSHIFT), 0x1E01},
        {"Ctrl-c", SDL_SCANCODE_C, KMOD_RCTRL, 0x2E03},
        {"Ctrl-z", SDL_SCANCODE_Z, kCtrl, 0x2C1A},
        {"Alt-q", SDL_SCANCODE_Q, kAlt, 0x1000},
        {"right Alt-q", SDL_SCANCODE_Q, KMOD_RALT, 0x1000},
        {"Alt-Shift-q", SDL_SCANCODE_Q, mods(KMOD_LALT | KMOD_LSHIFT), 0x1000},
        {"Ctrl-Alt-q reads as Alt", SDL_SCANCODE_Q, mods(KMOD_LALT | KMOD_LCTRL), 0x1000},
        {"Alt-g", SDL_SCANCODE_G, kAlt, 0x2200},
        {"Alt-m", SDL_SCANCODE_M, kAlt, 0x3200},
    });
}

// Caps Lock must act on letters only, so 1 stays 31h and ; stays 3Bh under it. Ctrl gives a code
// just for some of these keys: Ctrl-2 is 0300h, a real code with character 0, while Ctrl-1 gives
// none. A caller must therefore test the optional and not the low byte.
TEST(PcKeys, DigitsAndPunctuationIgnoreCapsLock) {
    expectCodes({
        {"1", SDL_SCANCODE_1, kNone, 0x0231},
        {"Shift-1", SDL_SCANCODE_1, kShift, 0x0221},
        {"Caps Lock 1", SDL_SCANCODE_1, kCaps, 0x0231},
        {"Shift-2", SDL_SCANCODE_2, kShift, 0x0340},
        {"0", SDL_SCANCODE_0, kNone, 0x0B30},
        {"Shift-0", SDL_SCANCODE_0, kShift, 0x0B29},
        {"Ctrl-2", SDL_SCANCODE_2, kCtrl, 0x0300},
        {"Ctrl-6", SDL_SCANCODE_6, kCtrl, 0x071E},
        {"Ctrl-1", SDL_SCANCODE_1, kCtrl, std::nullopt},
        {"-", SDL_SCANCODE_MINUS, kNone, 0x0C2D},
        {"Shift-=", SDL_SCANCODE_EQUALS, kShift, 0x0D2B},
        {"/", SDL_SCANCODE_SLASH, kNone, 0x352F},
        {"Shift-/", SDL_SCANCODE_SLASH, kShift, 0x353F},
        {".", SDL_SCANCODE_PERIOD, kNone, 0x342E},
        {"Shift-;", SDL_SCANCODE_SEMICOLON, kShift, 0x273A},
        {"Caps Lock ;", SDL_SCANCODE_SEMICOLON, kCaps, 0x273B},
        {"Shift-'", SDL_SCANCODE_APOSTROPHE, kShift, 0x2822},
        {"Shift-`", SDL_SCANCODE_GRAVE, kShift, 0x297E},
        {"\\", SDL_SCANCODE_BACKSLASH, kNone, 0x2B5C},
        {"Ctrl-[", SDL_SCANCODE_LEFTBRACKET, kCtrl, 0x1A1B},
        {"Shift-]", SDL_SCANCODE_RIGHTBRACKET, kShift, 0x1B7D},
        {"Shift-,", SDL_SCANCODE_COMMA, kShift, 0x333C},
    });
}

// The high byte here is not the scan code but the scan code plus 76h: 1 has 02h and gives 78h, 0
// has 0Bh and gives 81h, = has 0Dh and gives 83h. Shift held with Alt changes nothing.
TEST(PcKeys, AltDigitsGiveTheMacroCodes) {
    expectCodes({
        {"Alt-1", SDL_SCANCODE_1, kAlt, 0x7800},
        {"Alt-2", SDL_SCANCODE_2, kAlt, 0x7900},
        {"Alt-5", SDL_SCANCODE_5, kAlt, 0x7C00},
        {"Alt-9", SDL_SCANCODE_9, kAlt, 0x8000},
        {"Alt-0", SDL_SCANCODE_0, kAlt, 0x8100},
        {"Alt--", SDL_SCANCODE_MINUS, kAlt, 0x8200},
        {"Alt-=", SDL_SCANCODE_EQUALS, kAlt, 0x8300},
        {"Alt-Shift-3", SDL_SCANCODE_3, mods(KMOD_RALT | KMOD_RSHIFT), 0x7A00},
        {"Alt-/ is enhanced only", SDL_SCANCODE_SLASH, kAlt, std::nullopt},
    });
}

// Ctrl swaps the character of two keys, Enter from 0Dh to 0Ah and Backspace from 08h to 7Fh, and
// keeps their scan codes. Shift-Tab keeps scan code 0Fh but has character 0, which is how a reader
// tells it from Tab. Space gives the same code with Shift or Alt.
TEST(PcKeys, EditingKeys) {
    expectCodes({
        {"Enter", SDL_SCANCODE_RETURN, kNone, 0x1C0D},
        {"Ctrl-Enter", SDL_SCANCODE_RETURN, kCtrl, 0x1C0A},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, kNone, 0x1C0D},
        {"Esc", SDL_SCANCODE_ESCAPE, kNone, 0x011B},
        {"Shift-Esc", SDL_SCANCODE_ESCAPE, kShift, 0x011B},
        {"Backspace", SDL_SCANCODE_BACKSPACE, kNone, 0x0E08},
        {"Ctrl-Backspace", SDL_SCANCODE_BACKSPACE, kCtrl, 0x0E7F},
        {"Tab", SDL_SCANCODE_TAB, kNone, 0x0F09},
        {"Shift-Tab", SDL_SCANCODE_TAB, kShift, 0x0F00},
        {"Alt-Tab", SDL_SCANCODE_TAB, kAlt, std::nullopt},
        {"Space", SDL_SCANCODE_SPACE, kNone, 0x3920},
        {"Shift-Space", SDL_SCANCODE_SPACE, kShift, 0x3920},
        {"Alt-Space", SDL_SCANCODE_SPACE, kAlt, 0x3920},
    });
}

// Each modifier has its own run of ten codes: 3Bh to 44h plain, 54h to 5Dh with Shift, 5Eh to 67h
// with Ctrl, 68h to 71h with Alt. F4 is the fourth key, so Alt-F4 is 68h + 3 = 6Bh. The rows for
// F1 and F10 pin both ends of each run.
TEST(PcKeys, FunctionKeysWithEachModifier) {
    expectCodes({
        {"F1", SDL_SCANCODE_F1, kNone, 0x3B00},
        {"F5", SDL_SCANCODE_F5, kNone, 0x3F00},
        {"F10", SDL_SCANCODE_F10, kNone, 0x4400},
        {"Shift-F1", SDL_SCANCODE_F1, kShift, 0x5400},
        {"Shift-F10", SDL_SCANCODE_F10, KMOD_RSHIFT, 0x5D00},
        {"Ctrl-F1", SDL_SCANCODE_F1, kCtrl, 0x5E00},
        {"Ctrl-F10", SDL_SCANCODE_F10, kCtrl, 0x6700},
        {"Alt-F1", SDL_SCANCODE_F1, kAlt, 0x6800},
        {"Alt-F4", SDL_SCANCODE_F4, kAlt, 0x6B00},
        {"Alt-F10", SDL_SCANCODE_F10, kAlt, 0x7100},
        {"Caps Lock F2", SDL_SCANCODE_F2, kCaps, 0x3C00},
        {"F11 is enhanced only", SDL_SCANCODE_F11, kNone, std::nullopt},
        {"F12 is enhanced only", SDL_SCANCODE_F12, kNone, std::nullopt},
    });
}

// The plain codes equal those of the keypad with Num Lock off, such as 4B00h for Left and for
// keypad 4. The Ctrl codes follow no sum from the plain ones: Left 4Bh gives 73h, Home 47h gives
// 77h and PgUp 49h gives 84h, so each needs its own entry.
TEST(PcKeys, GreyCursorKeysAndTheirCtrlCodes) {
    expectCodes({
        {"Left", SDL_SCANCODE_LEFT, kNone, 0x4B00},
        {"Right", SDL_SCANCODE_RIGHT, kNone, 0x4D00},
        {"Up", SDL_SCANCODE_UP, kNone, 0x4800},
        {"Down", SDL_SCANCODE_DOWN, kNone, 0x5000},
        {"Home", SDL_SCANCODE_HOME, kNone, 0x4700},
        {"End", SDL_SCANCODE_END, kNone, 0x4F00},
        {"PgUp", SDL_SCANCODE_PAGEUP, kNone, 0x4900},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, kNone, 0x5100},
        {"Ins", SDL_SCANCODE_INSERT, kNone, 0x5200},
        {"Del", SDL_SCANCODE_DELETE, kNone, 0x5300},
        {"Shift-Left", SDL_SCANCODE_LEFT, kShift, 0x4B00},
        {"Num Lock does not turn grey keys into digits", SDL_SCANCODE_HOME, kNum, 0x4700},
        {"Ctrl-Left", SDL_SCANCODE_LEFT, kCtrl, 0x7300},
        {"Ctrl-Right", SDL_SCANCODE_RIGHT, kCtrl, 0x7400},
        {"Ctrl-End", SDL_SCANCODE_END, kCtrl, 0x7500},
        {"Ctrl-PgDn", SDL_SCANCODE_PAGEDOWN, kCtrl, 0x7600},
        {"Ctrl-Home", SDL_SCANCODE_HOME, kCtrl, 0x7700},
        {"Ctrl-PgUp", SDL_SCANCODE_PAGEUP, KMOD_RCTRL, 0x8400},
        {"Ctrl-Up is enhanced only", SDL_SCANCODE_UP, kCtrl, std::nullopt},
        {"Alt-Left is enhanced only", SDL_SCANCODE_LEFT, kAlt, std::nullopt},
    });
}

// A keypad digit appears when exactly one of Num Lock and Shift is on; with both or neither the
// key moves the cursor. Ctrl comes before that choice, so Ctrl with keypad 4 gives 7300h whatever
// Num Lock says. Alt with a digit gives nothing here because AltKeypadEntry collects those digits.
// The operator keys keep one code throughout.
TEST(PcKeys, KeypadFollowsNumLockAndShift) {
    expectCodes({
        {"keypad 7", SDL_SCANCODE_KP_7, kNone, 0x4700},
        {"keypad 7 Num Lock", SDL_SCANCODE_KP_7, kNum, 0x4737},
        {"keypad 8", SDL_SCANCODE_KP_8, kNone, 0x4800},
        {"keypad 8 Num Lock", SDL_SCANCODE_KP_8, kNum, 0x4838},
        {"keypad 9 Num Lock", SDL_SCANCODE_KP_9, kNum, 0x4939},
        {"keypad 4", SDL_SCANCODE_KP_4, kNone, 0x4B00},
        {"keypad 4 Num Lock", SDL_SCANCODE_KP_4, kNum, 0x4B34},
        {"keypad 5", SDL_SCANCODE_KP_5, kNone, std::nullopt},
        {"keypad 5 Num Lock", SDL_SCANCODE_KP_5, kNum, 0x4C35},
        {"keypad 6 Num Lock", SDL_SCANCODE_KP_6, kNum, 0x4D36},
        {"keypad 1", SDL_SCANCODE_KP_1, kNone, 0x4F00},
        {"keypad 1 Num Lock", SDL_SCANCODE_KP_1, kNum, 0x4F31},
        {"keypad 2", SDL_SCANCODE_KP_2, kNone, 0x5000},
        {"keypad 3 Num Lock", SDL_SCANCODE_KP_3, kNum, 0x5133},
        {"keypad 0", SDL_SCANCODE_KP_0, kNone, 0x5200},
        {"keypad 0 Num Lock", SDL_SCANCODE_KP_0, kNum, 0x5230},
        {"keypad .", SDL_SCANCODE_KP_PERIOD, kNone, 0x5300},
        {"keypad . Num Lock", SDL_SCANCODE_KP_PERIOD, kNum, 0x532E},
        {"Shift undoes Num Lock", SDL_SCANCODE_KP_8, mods(KMOD_NUM | KMOD_LSHIFT), 0x4800},
        {"Shift gives digits without Num Lock", SDL_SCANCODE_KP_8, kShift, 0x4838},
        {"Caps Lock leaves the keypad alone", SDL_SCANCODE_KP_8, kCaps, 0x4800},
        {"Ctrl-keypad 4", SDL_SCANCODE_KP_4, kCtrl, 0x7300},
        {"Ctrl-keypad 4 Num Lock", SDL_SCANCODE_KP_4, mods(KMOD_LCTRL | KMOD_NUM), 0x7300},
        {"Ctrl-keypad 9", SDL_SCANCODE_KP_9, kCtrl, 0x8400},
        {"Ctrl-keypad 3", SDL_SCANCODE_KP_3, kCtrl, 0x7600},
        {"Alt-keypad 7 is character entry", SDL_SCANCODE_KP_7, kAlt, std::nullopt},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, kNone, 0x352F},
        {"keypad / Num Lock", SDL_SCANCODE_KP_DIVIDE, kNum, 0x352F},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, kNone, 0x372A},
        {"keypad -", SDL_SCANCODE_KP_MINUS, kNone, 0x4A2D},
        {"keypad +", SDL_SCANCODE_KP_PLUS, kShift, 0x4E2B},
    });
}

// Where the key has a modifier bit of its own, the row sets it, as in the state while that key is
// down. A bare modifier must not reach the program as a key press.
TEST(PcKeys, ModifierAndLockKeysGiveNoCode) {
    expectCodes({
        {"left Shift", SDL_SCANCODE_LSHIFT, kShift, std::nullopt},
        {"right Ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, std::nullopt},
        {"left Alt", SDL_SCANCODE_LALT, kAlt, std::nullopt},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, kCaps, std::nullopt},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, kNum, std::nullopt},
        {"Pause", SDL_SCANCODE_PAUSE, kNone, std::nullopt},
        {"left GUI", SDL_SCANCODE_LGUI, KMOD_LGUI, std::nullopt},
    });
}

// The two Shift keys have a bit each, but left and right Ctrl share 04h, and left and right Alt
// share 08h. The last row adds up as 01h + 04h + 08h + 20h = 2Dh. The GUI key has no bit and must
// leave the byte at 0.
TEST(PcKeys, ShiftFlagsUseTheBiosBits) {
    struct FlagCase {
        SDL_Keymod mod;
        std::uint8_t expected;
    };
    constexpr FlagCase cases[] = {
        {kNone, 0x00},
        {KMOD_RSHIFT, 0x01},
        {KMOD_LSHIFT, 0x02},
        {mods(KMOD_LSHIFT | KMOD_RSHIFT), 0x03},
        {KMOD_LCTRL, 0x04},
        {KMOD_RCTRL, 0x04},
        {KMOD_LALT, 0x08},
        {KMOD_RALT, 0x08},
        {KMOD_SCROLL, 0x10},
        {KMOD_NUM, 0x20},
        {KMOD_CAPS, 0x40},
        {KMOD_LGUI, 0x00},
        {mods(KMOD_RSHIFT | KMOD_RCTRL | KMOD_LALT | KMOD_NUM), 0x2D},
    };
    for (const FlagCase& c : cases) {
        EXPECT_EQ(biosShiftFlags(c.mod), c.expected) << "mod " << static_cast<int>(c.mod);
    }
}

// Either Ctrl key counts. Ctrl-C stays an ordinary key with code 2E03h, so it must not be reported
// as a break.
TEST(PcKeys, CtrlBreakIsCtrlWithPauseOrScrollLock) {
    EXPECT_TRUE(isCtrlBreak(SDL_SCANCODE_PAUSE, kCtrl));
    EXPECT_TRUE(isCtrlBreak(SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL));
    EXPECT_FALSE(isCtrlBreak(SDL_SCANCODE_PAUSE, kNone));
    EXPECT_FALSE(isCtrlBreak(SDL_SCANCODE_SCROLLLOCK, kShift));
    EXPECT_FALSE(isCtrlBreak(SDL_SCANCODE_C, kCtrl));
}

// Holds left Alt, types `digits` on the keypad, releases Alt; returns what the release gives.
std::optional<std::uint16_t> altNumber(AltKeypadEntry& entry, std::string_view digits) {
    // keyDown answers true only for a key it takes into the number; the Alt press itself is not
    // one.
    EXPECT_FALSE(entry.keyDown(SDL_SCANCODE_LALT, kAlt));
    for (char d : digits) {
        // SDL numbers the keypad from 1 to 9 and puts 0 after 9, so 0 needs its own case. Digit 7
        // becomes KP_1 + 6.
        const auto scancode =
            d == '0' ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (d - '1'));
        EXPECT_TRUE(entry.keyDown(scancode, kAlt)) << d;
        // A digit's release gives nothing, since the number is finished by Alt and more digits may
        // follow.
        EXPECT_EQ(entry.keyUp(scancode, kAlt), std::nullopt) << d;
    }
    // The modifiers passed are those left after the release, so kNone says that no Alt is held any
    // more.
    return entry.keyUp(SDL_SCANCODE_LALT, kNone);
}

TEST(PcKeys, AltKeypadNumberGivesItsCharacterWithScanCodeZero) {
    struct EntryCase {
        const char* digits;
        std::optional<std::uint16_t> expected;
    };
    // Only the low byte of the number counts: 300 - 256 = 44, which is 2Ch. A leading zero changes
    // nothing, and both 0 and an Alt press without digits give no code.
    const EntryCase cases[] = {
        {"65", 0x0041},  {"065", 0x0041},     {"219", 0x00DB},
        {"300", 0x002C}, {"0", std::nullopt}, {"", std::nullopt},
    };
    // One entry serves all the cases, so each release must also clear the number. If 65 stayed
    // behind, typing 065 next would build 65065, whose low byte is 29h instead of 41h.
    AltKeypadEntry entry;
    for (const EntryCase& c : cases) {
        EXPECT_EQ(hexOrNone(altNumber(entry, c.digits)), hexOrNone(c.expected)) << c.digits;
    }
}

TEST(PcKeys, AltKeypadNumberIsAbandonedByAnotherKeyButNotByShift) {
    AltKeypadEntry entry;
    // No Alt press comes first here: the Alt bit in the modifiers is enough to start a number.
    EXPECT_TRUE(entry.keyDown(SDL_SCANCODE_KP_6, kAlt));
    // Q is refused, so it is left for ordinary translation, and it drops the 6 typed before it.
    // The Alt release below then has nothing to give.
    EXPECT_FALSE(entry.keyDown(SDL_SCANCODE_Q, kAlt));
    EXPECT_EQ(entry.keyUp(SDL_SCANCODE_LALT, kNone), std::nullopt);

    EXPECT_TRUE(entry.keyDown(SDL_SCANCODE_KP_6, kAlt));
    // Shift is refused like Q but leaves the number standing, so the next 6 makes it 66.
    EXPECT_FALSE(entry.keyDown(SDL_SCANCODE_LSHIFT, mods(KMOD_LALT | KMOD_LSHIFT)));
    EXPECT_TRUE(entry.keyDown(SDL_SCANCODE_KP_6, mods(KMOD_LALT | KMOD_LSHIFT)));
    // Releasing one Alt while the other is held keeps the number going.
    EXPECT_EQ(entry.keyUp(SDL_SCANCODE_LALT, KMOD_RALT), std::nullopt);
    // The last Alt going up delivers 66, which is 42h.
    EXPECT_EQ(hexOrNone(entry.keyUp(SDL_SCANCODE_RALT, kNone)), "0042");
}

// The keys the front-end repeats once per frame are those whose waiting repeats the system
// merges into one faster step: scan codes 47h to 52h, with or without a character.
TEST(PcKeys, KeypadCodesAreTheMergedBlockFrom47hTo52h) {
    struct Case {
        std::uint16_t code;
        bool keypad;
    };
    // The high byte alone decides: 5000h and 5032h, the same key with and without a character,
    // both belong. 4600h and 5300h lie just outside the two ends. Ctrl-Left is outside as well,
    // because its code is 73h and not the 4Bh of the plain key.
    const Case cases[] = {
        {0x4700, true},  {0x4800, true},  {0x4900, true},  {0x4A2D, true},  {0x4B00, true},
        {0x4C35, true},  {0x4D00, true},  {0x4E2B, true},  {0x4F00, true},  {0x5000, true},
        {0x5100, true},  {0x5200, true},  {0x5032, true},  {0x5300, false}, {0x4600, false},
        {0x7300, false}, {0x7400, false}, {0x1C0D, false}, {0x3B00, false}, {0x1E61, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isKeypadCode(c.code), c.keypad) << std::hex << c.code;
}

}  // namespace
}  // namespace talven::app
