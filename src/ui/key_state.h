#pragma once
// What a key is to the system: its key index, the full BIOS codes it tests for, the key event
// readKey returns, and the record of the keystroke stream. The scan codes themselves are the
// PC's and live with the virtual PC (platform/scan_codes.h), where the front-end's key
// translation reads them too; this record names the system's view of them, so that no layer
// writes a scan code, a key index or a BIOS code of its own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scan_codes.h"

namespace talven {

namespace scancode = platform::scancode;

// Key indexes: what the key index table (ui/keys.cpp) makes of the scan codes the system tells
// apart, and key::kOther of any other.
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
inline constexpr std::uint16_t kF1 = 12;
inline constexpr std::uint16_t kF2 = 13;
inline constexpr std::uint16_t kF3 = 14;
inline constexpr std::uint16_t kF4 = 15;
inline constexpr std::uint16_t kF5 = 16;
inline constexpr std::uint16_t kF6 = 17;
inline constexpr std::uint16_t kF7 = 18;
inline constexpr std::uint16_t kF8 = 19;
inline constexpr std::uint16_t kF9 = 20;
inline constexpr std::uint16_t kF10 = 21;
inline constexpr std::uint16_t kCtrlHome = 22;
inline constexpr std::uint16_t kCtrlEnd = 23;
inline constexpr std::uint16_t kCtrlLeft = 24;
inline constexpr std::uint16_t kCtrlRight = 25;
inline constexpr std::uint16_t kCtrlPgUp = 26;
inline constexpr std::uint16_t kCtrlPgDn = 27;
inline constexpr std::uint16_t kNoScan = 28;
inline constexpr std::uint16_t kOther = 29;  // a scan code the table does not hold
}  // namespace key

// Full BIOS key codes (scan code high, character low) the system tests for.
namespace keycode {
inline constexpr std::uint16_t kEnter = platform::keyCode(scancode::kEnter, '\r');
inline constexpr std::uint16_t kEsc = platform::keyCode(scancode::kEsc, 0x1B);
inline constexpr std::uint16_t kSlash = platform::keyCode(scancode::kSlash, '/');
inline constexpr std::uint16_t kBackspace = platform::keyCode(scancode::kBackspace, '\b');
inline constexpr std::uint16_t kLeft = platform::keyCode(scancode::kLeft);
inline constexpr std::uint16_t kRight = platform::keyCode(scancode::kRight);
inline constexpr std::uint16_t kUp = platform::keyCode(scancode::kUp);
inline constexpr std::uint16_t kDown = platform::keyCode(scancode::kDown);
inline constexpr std::uint16_t kHome = platform::keyCode(scancode::kHome);
inline constexpr std::uint16_t kEnd = platform::keyCode(scancode::kEnd);
inline constexpr std::uint16_t kDelete = platform::keyCode(scancode::kDelete);
// Alt with a letter gives the letter's scan code and no character.
inline constexpr std::uint16_t kAltB = platform::keyCode(scancode::kB);
inline constexpr std::uint16_t kAltC = platform::keyCode(scancode::kC);
inline constexpr std::uint16_t kAltF = platform::keyCode(scancode::kF);
inline constexpr std::uint16_t kAltG = platform::keyCode(scancode::kG);
inline constexpr std::uint16_t kAltI = platform::keyCode(scancode::kI);
inline constexpr std::uint16_t kAltL = platform::keyCode(scancode::kL);
inline constexpr std::uint16_t kAltQ = platform::keyCode(scancode::kQ);
inline constexpr std::uint16_t kAltT = platform::keyCode(scancode::kT);
inline constexpr std::uint16_t kAltV = platform::keyCode(scancode::kV);
inline constexpr std::uint16_t kAltZ = platform::keyCode(scancode::kZ);
// Ctrl with a letter gives the control character 01h … 1Ah.
inline constexpr std::uint16_t kCtrlB = platform::keyCode(scancode::kB, 0x02);
}  // namespace keycode

// A mouse motion carries its granularity in KeyEvent::shift where a key carries shift bits: a
// slow motion reads as a move with Shift held, which the view's moves take as their fine step.
namespace motion {
inline constexpr std::uint8_t kSlow = platform::shift::kEitherShift;
inline constexpr std::uint8_t kNormal = 0;
inline constexpr std::uint8_t kFastHorizontal = 0x04;
}  // namespace motion

struct KeyEvent {
    std::uint16_t code = 0;
    std::uint16_t index = key::kOther;
    std::uint8_t step = 0;   // 1 key press, 2 merged keypad repeats, 3 fast vertical motion
    std::uint8_t shift = 0;  // low four BIOS shift bits, or the motion's granularity

    std::uint8_t scan() const { return static_cast<std::uint8_t>(code >> 8); }
    std::uint8_t character() const { return static_cast<std::uint8_t>(code & 0xFF); }
};

// Where the keystroke stream plays from.
enum class StreamSource : std::uint8_t { None, CommandLine, Macro };

struct KeyInput {
    StreamSource source = StreamSource::None;
    int macroDigit = 0;            // the slot when playing a macro (0 = the tenth slot)
    std::size_t position = 0;      // index of the next character in the source
    std::uint32_t abortCount = 0;  // pollAbort's running amount
    // Keystrokes the host gives beyond the 126 of a DOS command line: they play after it, as
    // part of the same stream (a "*" replays both).
    std::vector<std::uint8_t> script;
    // A host's bound on the stream characters played (0: none). When it is spent the program
    // leaves through its exit, with `limitReached` set for the host to report.
    std::uint64_t streamLimit = 0;
    std::uint64_t streamPlayed = 0;
    bool limitReached = false;

    bool streamActive() const { return source != StreamSource::None; }
};

}  // namespace talven
