#include "mandel/colour_map.h"

#include <algorithm>

namespace talven {

void mapColours(std::span<const std::uint8_t> counts, const ColourMapping& mapping,
                std::span<std::uint8_t> rows) {
    const std::size_t rowBytes = counts.size() / 8;
    const int planes = mapping.planes == 4 ? 4 : 1;
    std::fill_n(rows.begin(), static_cast<std::ptrdiff_t>(rowBytes * planes), std::uint8_t{0});
    unsigned accumulator = 0;
    for (std::size_t pel = 0; pel < rowBytes * 8; ++pel) {
        const unsigned v = counts[pel] >> mapping.shift;
        const auto bit = static_cast<std::uint8_t>(0x80u >> (pel % 8));
        const std::size_t at = pel / 8;
        if (planes == 4) {
            for (std::size_t k = 0; k < 4; ++k) {
                if (((v >> k) & 1u) != 0) rows[k * rowBytes + at] |= bit;
            }
        } else if (mapping.dither == Dither::On) {
            accumulator += v % 16;
            if (accumulator > 15) {
                rows[at] |= bit;
                accumulator -= 16;
            }
        } else if ((v & 1u) != 0) {
            rows[at] |= bit;
        }
    }
}

}  // namespace talven
