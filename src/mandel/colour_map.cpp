/*
 * Packs a row of counts into page bytes by one of three loops (four planes, one dithered plane,
 * one plain plane), keeping nothing between calls.
 */
#include "mandel/colour_map.h"

#include <array>

namespace talven {

void mapColours(std::span<const std::uint8_t> counts, const ColourMapping& mapping,
                std::span<std::uint8_t> rows) {
    // Counts after the last full eight are ignored.
    const std::size_t rowBytes = counts.size() / 8;
    const unsigned shift = mapping.shift;
    // Tested first, so the dither setting has no effect with four planes.
    if (mapping.planes == 4) {
        // Bit k of every shifted count goes to plane k's row.
        for (std::size_t at = 0; at < rowBytes; ++at) {
            std::array<unsigned, 4> planes{};
            for (unsigned k = 0; k < 8; ++k) {
                const unsigned v = counts[8 * at + k] >> shift;
                for (unsigned plane = 0; plane < 4; ++plane) {
                    planes[plane] |= ((v >> plane) & 1u) << (7 - k);
                }
            }
            for (std::size_t plane = 0; plane < 4; ++plane) {
                rows[plane * rowBytes + at] = static_cast<std::uint8_t>(planes[plane]);
            }
        }
        return;
    }
    if (mapping.dither == Dither::On) {
        // Declared outside the byte loop so that the remainder carries from one byte into the
        // next.
        unsigned accumulator = 0;
        for (std::size_t at = 0; at < rowBytes; ++at) {
            unsigned byte = 0;
            for (unsigned k = 0; k < 8; ++k) {
                accumulator += (counts[8 * at + k] >> shift) % 16;
                // The sum is at most 15 + 15, so one subtraction is enough. With v = 6 throughout,
                // pels 2, 5 and 7 are set: 25h.
                if (accumulator > 15) {
                    byte |= 0x80u >> k;
                    accumulator -= 16;
                }
            }
            rows[at] = static_cast<std::uint8_t>(byte);
        }
        return;
    }
    for (std::size_t at = 0; at < rowBytes; ++at) {
        unsigned byte = 0;
        for (unsigned k = 0; k < 8; ++k) byte |= ((counts[8 * at + k] >> shift) & 1u) << (7 - k);
        rows[at] = static_cast<std::uint8_t>(byte);
    }
}

}  // namespace talven
