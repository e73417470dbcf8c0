/*
 * Supplies the pattern and mode plotPel uses, and moves a page cursor when BandView::band is asked
 * for a band other than the last.
 */
#include "draw/plot.h"

#include "core/system.h"

namespace talven {

Ink currentInk(const System& system) {
    return {&currentFillPattern(system), system.options.applyMode};
}

BandView::BandView(PageStore& page, BandCursor cursor) : page_(page), cursor_(cursor) {}

void BandView::remap(std::int32_t band) {
    const auto number = static_cast<std::int16_t>(band);
    if (cursor_ == BandCursor::Primary) {
        // Stored before the mapping call, which takes no band argument itself.
        page_.primaryBand = number;
        base_ = page_.mapPrimary();
    } else {
        page_.secondaryBand = number;
        base_ = page_.mapSecondary();
    }
    mapped_ = band;
}

}  // namespace talven
