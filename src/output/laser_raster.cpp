/*
 * Appends one printer row to a buffer, starting from zeros so that whatever isn't copied prints no
 * dots.
 */
#include "output/laser_raster.h"

#include <algorithm>

namespace talven {

void appendRasterRow(const std::uint8_t* bytes, int readBytes, bool negative,
                     std::span<const std::uint8_t> paperMasks, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.resize(start + paperMasks.size(), 0);
    if (bytes == nullptr) return;
    const std::uint8_t invert = negative ? 0xFF : 0x00;
    std::uint8_t* row = out.data() + start;
    const std::uint8_t* masks = paperMasks.data();
    const int n = std::min(readBytes, static_cast<int>(paperMasks.size()));
    // The mask comes after the inversion, or negative printing would set pels off the paper: 0x0F
    // inverts to 0xF0, and mask 0xC0 leaves 0xC0.
    for (int c = 0; c < n; ++c) row[c] = static_cast<std::uint8_t>((bytes[c] ^ invert) & masks[c]);
}

}  // namespace talven
