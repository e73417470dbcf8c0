#include "display/scroll_limits.h"

#include <cstdint>

#include "core/system.h"

namespace talven {

namespace {

constexpr std::int32_t kBand = static_cast<std::int32_t>(kBandBytes);

// A byte position of the page as a band and an offset in it. A page shorter than the screen
// gives a position before the page start: the band is then negative (the refresh shows the
// fallback band there) and the offset still lies within 0-32767.
void split(std::int32_t position, std::int16_t& band, std::uint16_t& offset) {
    std::int32_t b = position / kBand;
    std::int32_t o = position % kBand;
    if (o < 0) {
        o += kBand;
        --b;
    }
    band = static_cast<std::int16_t>(b);
    offset = static_cast<std::uint16_t>(o);
}

}  // namespace

void computeScrollLimits(System& system) {
    DisplayState& d = system.display;
    // Page rows the screen shows; the two-field mode shows two rows per screen line.
    std::int32_t rows = std::int32_t{d.bankLines} * d.banks * d.planesInUse;
    if (d.modeCode == kAmdekTwoFieldCode) rows *= 2;
    const std::int32_t total = system.page.bandCount() * kBand;
    const std::int32_t rowBytes = system.page.rowBytes();
    split(total - rows * rowBytes - d.lineBytes - 1, d.scrollLimitBand, d.scrollLimitOffset);
    split(total - (rows / 8) * rowBytes - d.lineBytes - 1, d.magnifiedLimitBand,
          d.magnifiedLimitOffset);
}

}  // namespace talven
