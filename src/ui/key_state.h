#pragma once
// What a key is to the system: its key index, the full BIOS codes it tests for, the key event
// readKey returns, and the record of the keystroke stream.

#include <cstddef>
#include <cstdint>

namespace talven {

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

// Where the keystroke stream plays from.
enum class StreamSource : std::uint8_t { None, CommandLine, Macro };

struct KeyInput {
    StreamSource source = StreamSource::None;
    int macroDigit = 0;            // the slot when playing a macro (0 = the tenth slot)
    std::size_t position = 0;      // index of the next character in the source
    std::uint32_t abortCount = 0;  // pollAbort's running amount

    bool streamActive() const { return source != StreamSource::None; }
};

}  // namespace talven
