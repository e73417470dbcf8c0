#pragma once
// The current display geometry and the page window. Set by the display set-up routines; read
// by everything that draws on the screen. Screen line y lies in bank y mod `banks`, at line
// y div `banks` of that bank; each bank starts 8192 bytes after the previous one.

#include <cstdint>

namespace talven {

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

    // Screen lines of the primary display area (the Genius adds 496 lines at B800h).
    int screenLines() const {
        return modeCode == 0x08 ? bankLines * banks + 496 : bankLines * banks;
    }
    int screenWidthPels() const { return lineBytes * 8; }

    // Where screen line y starts in display memory.
    ScreenAddress lineAddress(int y) const {
        const int primaryLines = bankLines * banks;
        if (modeCode == 0x08 && y >= primaryLines) {
            return {0xB800, static_cast<std::uint16_t>((y - primaryLines) * lineBytes)};
        }
        return {screenSegment,
                static_cast<std::uint16_t>((y % banks) * 8192 + (y / banks) * lineBytes)};
    }
};

}  // namespace talven
