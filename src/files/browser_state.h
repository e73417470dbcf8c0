#pragma once
// The directory list's state. The list itself lives in ioBuffer, 32 bytes a line.

#include <array>
#include <cstdint>

namespace talven {

// Read mode: the name must exist. Write mode: a new name is accepted.
enum class BrowserMode : std::uint8_t { Read, Write };

inline constexpr std::size_t kPatternChars = 32;

struct BrowserState {
    BrowserMode mode = BrowserMode::Read;
    // The name part of the search (for example *.PCX), zero-terminated.
    std::array<char, kPatternChars + 1> pattern{};
    // The extension of the pattern the browser was opened with ("PC?" for "*.PC?"), or empty.
    std::array<char, 4> extension{};
    std::uint16_t count = 0;  // lines in the list
    std::uint16_t index = 0;  // the highlighted line
    std::uint8_t position =
        0;  // its row in the ten-row window; the window starts at index - position
    std::uint8_t mouseSteps = 0;  // mouse motion events toward the next Up or Down
    std::uint32_t freeKB = 0;     // the free space shown in the panel
    int lineHeight = 14;          // pel rows of a panel line in the font the panel was drawn with
};

}  // namespace talven
