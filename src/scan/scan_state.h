#pragma once
// What scanning keeps for the program's run (none of it is saved): the scan range and the
// start location, shared with the CAPCard, and the four scan defaults that make up the
// driver's mode byte. `scanNegative` is a field of the settings.

#include <cstdint>

namespace talven {

struct ScanState {
    // The scan range: the byte columns and rows of the two corners RANGE recorded.
    std::int16_t leftByte = 0;
    std::int16_t topRow = 0;
    std::int16_t rightByte = 0;
    std::int16_t bottomRow = 0;
    // The start location: on the paper, locX × 8 pels from its left edge and locY lines
    // skipped; on the CAPCard's page, the byte column and the row above the first line.
    std::int16_t locX = 0;
    std::int16_t locY = 0;
    // The scan defaults, ORed into the mode byte.
    std::uint8_t scanReduction = 0;   // 00h, 40h, 80h
    std::uint8_t scanResolution = 0;  // 00h, 10h, 20h, 30h
    std::uint8_t scanMode = 0;        // 00h, 04h, 08h
    std::uint8_t scanDensity = 0;     // 00h, 01h, 02h
};

}  // namespace talven
