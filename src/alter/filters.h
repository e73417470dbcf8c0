#pragma once
// The neighbourhood filters of the alteration list. CONTRAST, SMOOTH, BLUR, WASH and UNSTEP
// weigh the 3 × 3 window around every pel; EDGE, ERODE and DEPOS look at the pel's row and the
// row below it. All of them run top row first, in place, and read only the unchanged picture.

#include "alter/row_engine.h"

namespace talven {

struct System;

enum class NeighbourhoodFilter : std::uint8_t {
    Contrast = 0,
    Smooth = 1,
    Blur = 2,
    Wash = 3,
    Unstep = 4,
    Edge = 5,
    Erode = 6,
    Depos = 7,
};

// The table-driven operation of a filter, for the row engine.
const AlterOp& filterOp(NeighbourhoodFilter filter);

// The alteration list's handlers: the range selection, then the filter over the range.
template <NeighbourhoodFilter Filter>
AlterEnd runFilter(System& system) {
    return runAlteration(system, filterOp(Filter));
}
inline constexpr AlterEntry alterContrast = runFilter<NeighbourhoodFilter::Contrast>;
inline constexpr AlterEntry alterSmooth = runFilter<NeighbourhoodFilter::Smooth>;
inline constexpr AlterEntry alterBlur = runFilter<NeighbourhoodFilter::Blur>;
inline constexpr AlterEntry alterWash = runFilter<NeighbourhoodFilter::Wash>;
inline constexpr AlterEntry alterUnstep = runFilter<NeighbourhoodFilter::Unstep>;
inline constexpr AlterEntry alterEdge = runFilter<NeighbourhoodFilter::Edge>;
inline constexpr AlterEntry alterErode = runFilter<NeighbourhoodFilter::Erode>;
inline constexpr AlterEntry alterDepos = runFilter<NeighbourhoodFilter::Depos>;

}  // namespace talven
