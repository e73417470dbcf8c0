// The alteration list's entries of the neighbourhood filters.

#include "alter/filter_rows.h"
#include "alter/filters.h"

namespace talven {

const AlterOp& filterOp(NeighbourhoodFilter which) {
    switch (which) {
        case NeighbourhoodFilter::Edge:
        case NeighbourhoodFilter::Erode:
        case NeighbourhoodFilter::Depos:
            return filter::rowBelowOp(which);
        default:
            return filter::weightedCountOp(which);
    }
}

AlterEnd alterContrast(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Contrast));
}
AlterEnd alterSmooth(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Smooth));
}
AlterEnd alterBlur(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Blur));
}
AlterEnd alterWash(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Wash));
}
AlterEnd alterUnstep(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Unstep));
}
AlterEnd alterEdge(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Edge));
}
AlterEnd alterErode(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Erode));
}
AlterEnd alterDepos(System& system) {
    return runAlteration(system, filterOp(NeighbourhoodFilter::Depos));
}

}  // namespace talven
