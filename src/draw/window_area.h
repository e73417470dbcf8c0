#pragma once
// The page rectangle of the transfer window for readers that draw or type into it instead of
// placing rows: the window's corners put in order and cut to the page, as placement cuts them.

#include <cstdint>

namespace talven {

struct System;

struct WindowArea {
    std::int32_t leftByte = 0;
    std::int32_t topRow = 0;
    std::int32_t widthBytes = 0;
    std::int32_t heightRows = 0;

    std::int32_t leftPel() const { return 8 * leftByte; }
    std::int32_t widthPels() const { return 8 * widthBytes; }
    bool empty() const { return widthBytes <= 0 || heightRows <= 0; }
    // Pel `pel` and row `row` of the page lie inside.
    bool contains(std::int32_t pel, std::int32_t row) const {
        return pel >= leftPel() && pel < leftPel() + widthPels() && row >= topRow &&
               row < topRow + heightRows;
    }
};

WindowArea transferWindowArea(const System& system);

}  // namespace talven
