// The table-driven operation each neighbourhood filter runs through the row engine.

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

}  // namespace talven
