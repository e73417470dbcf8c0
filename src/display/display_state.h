#pragma once
// The current display geometry and the page window. Set by the display set-up routines; read
// by everything that draws on the screen. Screen line y lies in bank y mod `banks`, at line
// y div `banks` of that bank; each bank starts 8192 bytes after the previous one.

#include <cstdint>

namespace talven {

// The mode codes of the adapters that are set up by programming their ports rather than from a
// row of the display-mode table (display/display_modes.h). The code is what DisplayState keeps
// in `modeCode` and the settings store; layers that treat these adapters apart test it.
inline constexpr std::uint8_t kGeniusCode = 0x08;
inline constexpr std::uint8_t kHerculesCode = 0x43;
inline constexpr std::uint8_t kAmdekCode = 0x88;
inline constexpr std::uint8_t kAmdekTwoFieldCode = 0xC8;  // 1280 × 800 in two fields

// The Genius full page shows 496 more lines from B800h below the primary area at A000h.
inline constexpr int kGeniusLowerLines = 496;
inline constexpr std::uint16_t kGeniusLowerSegment = 0xB800;

struct ScreenAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

struct DisplayState {
    // Geometry of the mode in force.
    bool geometrySet = false;
    std::uint8_t modeCode = 0;
    std::uint16_t screenSegment = 0xB800;
    std::uint16_t lineBytes = 80;
    std::uint16_t bankLines = 100;
    std::uint16_t banks = 2;
    std::uint8_t planeLimit = 1;
    std::uint8_t planesInUse = 1;
    std::uint8_t borderColour = 0;
    std::uint8_t cgaPalette = 0;

    // The page window: the band and the byte offset in it of the window's top-left byte.
    std::int16_t viewBand = 0;
    std::uint16_t viewOffset = 0;
    std::int16_t scrollLimitBand = 0;
    std::uint16_t scrollLimitOffset = 0;
    std::int16_t magnifiedLimitBand = 0;
    std::uint16_t magnifiedLimitOffset = 0;
    std::uint8_t reduction = 1;  // 1, 2 or 4
    bool magnified = false;
    bool showName = false;
    bool pointerDrawn = false;

    // Screen lines of the display, the Genius's lower area included.
    int screenLines() const {
        return modeCode == kGeniusCode ? bankLines * banks + kGeniusLowerLines : bankLines * banks;
    }
    int screenWidthPels() const { return lineBytes * 8; }

    // Where screen line y starts in display memory.
    ScreenAddress lineAddress(int y) const {
        const int primaryLines = bankLines * banks;
        if (modeCode == kGeniusCode && y >= primaryLines) {
            return {kGeniusLowerSegment,
                    static_cast<std::uint16_t>((y - primaryLines) * lineBytes)};
        }
        return {screenSegment,
                static_cast<std::uint16_t>((y % banks) * 8192 + (y / banks) * lineBytes)};
    }
};

}  // namespace talven
