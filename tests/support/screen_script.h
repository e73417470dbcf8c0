#pragma once
// A system on a display whose drawn texts are recorded and whose input plays from a script,
// one step each time the system waits: keys and mouse motion arrive in order, each when it is
// asked for (two equal cursor keys waiting together would count as one held key). The list and
// help tests read their screens through it. Mode 12h draws menus in the 14-row font, mode 6 in
// the 8-row one.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/system.h"
#include "display/display_setup.h"
#include "support/test_system.h"

namespace talven::test {

// BIOS key codes (scan code and character) the screen tests type; `using namespace
// test::bios` brings them in.
namespace bios {
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kPgUp = 0x4900;
inline constexpr std::uint16_t kPgDn = 0x5100;
}  // namespace bios

struct TracedText {
    int x;
    int y;
    std::string text;
};

struct ScreenScript {
    TestSystem t;
    std::vector<TracedText> trace;
    std::deque<std::function<void(platform::Machine&)>> script;
    int lineHeight = 14;

    explicit ScreenScript(std::uint8_t mode = 0x12) : lineHeight(mode <= 6 ? 8 : 14) {
        startUpDisplay(t.system(), mode);
        t.machine().setScreenTextTrace([this](int x, int y, std::span<const std::uint8_t> text) {
            trace.push_back({x, y, std::string(text.begin(), text.end())});
        });
        t.machine().input().setIdleHook([this](std::uint64_t) {
            if (script.empty()) throw NothingToRead{};
            auto step = std::move(script.front());
            script.pop_front();
            step(t.machine());
        });
    }
    System& system() { return t.system(); }

    void keys(const std::vector<std::uint16_t>& codes) {
        for (std::uint16_t code : codes) {
            script.push_back([code](platform::Machine& m) { m.keyboard().push(code); });
        }
    }
    void motion(int horizontal, int vertical, int events) {
        for (int i = 0; i < events; ++i) {
            script.push_back(
                [=](platform::Machine& m) { m.mouse().addMotion(horizontal, vertical); });
        }
    }
    // The texts drawn at (x, y), in order, without their trailing blanks.
    std::vector<std::string> textsAt(int x, int y) const {
        std::vector<std::string> shown;
        for (const TracedText& line : trace) {
            if (line.x == x && line.y == y) {
                shown.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
            }
        }
        return shown;
    }
};

inline std::string padded(std::string text, std::size_t cells) {
    text.resize(cells, ' ');
    return text;
}

// A line of a framed box `width` cells wide inside: the frame, a blank, the text, the frame.
inline std::string boxLine(const std::string& text, std::size_t width) {
    return "\xBA " + padded(text, width + 1) + "\xBA";
}

}  // namespace talven::test
