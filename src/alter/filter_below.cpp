// EDGE, ERODE and DEPOS: each pel is recomputed from itself, its left and right neighbours
// and the three pels below it. The range is visited top row first; the current row is copied
// before it is written and the row below is not changed yet, so both are the unchanged
// picture. The range's last row is computed with the row just below the range.
//
// EDGE keeps a pel set wherever it differs from the pel below, below-left or below-right:
// only boundaries remain. ERODE keeps a set pel only when its left and right neighbours and
// the three pels below are set; DEPOS, the same on inverted pels, sets a pel when any of them
// is set. Pels beside the range come from the page; beyond the page's edges EDGE sees black,
// ERODE and DEPOS the edge pel itself.

#include <algorithm>
#include <cstdint>
#include <span>

#include "alter/filter_rows.h"
#include "alter/filters.h"
#include "core/system.h"

namespace talven {

namespace {

using filter::Pels;

// The row and the row below in two padded slots at the start of ioBuffer, or none when it is
// too small for the range (never once start-up has taken the work area).
std::span<std::uint8_t> rowSlots(System& system, int width) {
    const std::span<std::uint8_t> io = system.start.ioBuffer;
    const auto need = 2 * static_cast<std::size_t>(filter::slotBytes(width));
    if (width <= 0 || io.size() < need) return {};
    return io.first(need);
}

inline std::uint64_t edgeWord(const Pels& row, const Pels& below) {
    const std::uint64_t cur = row.centre;
    return (cur ^ below.centre) | (cur ^ below.right) | (cur ^ below.left);
}

inline std::uint64_t erodeWord(const Pels& row, const Pels& below) {
    return row.centre & row.left & row.right & below.centre & below.left & below.right;
}

inline std::uint64_t deposWord(const Pels& row, const Pels& below) {
    return row.centre | row.left | row.right | below.centre | below.left | below.right;
}

template <std::uint64_t (*Combine)(const Pels&, const Pels&), filter::PageEdge Edge>
void belowRow(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    const std::span<std::uint8_t> slots = rowSlots(run.system, width);
    if (slots.empty()) return;
    const int rowBytes = run.system.page.rowBytes();
    std::uint8_t* row = slots.data();
    std::uint8_t* below = row + filter::slotBytes(width);
    filter::copyRow(row, dest, run.left, width, rowBytes, Edge);
    if (run.absoluteRow + 1 < run.system.page.pageRows) {
        filter::copyRow(below, source, run.left, width, rowBytes, Edge);
    } else if (Edge == filter::PageEdge::Replicate) {
        // Below the page's last row: the row itself, as beyond the side edges.
        filter::copyRow(below, dest, run.left, width, rowBytes, Edge);
    } else {
        filter::clearRow(below, width);
    }
    const int words = filter::wordsOf(width);
    for (int k = 0; k < words; ++k) {
        const std::uint64_t out = Combine(filter::pelsAt(row, k), filter::pelsAt(below, k));
        filter::storeRowWord(dest, k, out, width);
    }
}

void sourceBelow(AlterRun& run) {
    run.placeSource(run.top + 1, run.left);
}

void sourceDown(AlterRun& run) {
    run.sourceDown();
}

template <std::uint64_t (*Combine)(const Pels&, const Pels&), filter::PageEdge Edge>
constexpr AlterOp belowOp() {
    AlterOp op;
    op.prepareSource = sourceBelow;
    op.transformRow = belowRow<Combine, Edge>;
    op.stepSource = sourceDown;
    return op;
}

constexpr AlterOp kEdgeOp = belowOp<edgeWord, filter::PageEdge::Black>();
constexpr AlterOp kErodeOp = belowOp<erodeWord, filter::PageEdge::Replicate>();
constexpr AlterOp kDeposOp = belowOp<deposWord, filter::PageEdge::Replicate>();

}  // namespace

const AlterOp& filter::rowBelowOp(NeighbourhoodFilter which) {
    switch (which) {
        case NeighbourhoodFilter::Erode:
            return kErodeOp;
        case NeighbourhoodFilter::Depos:
            return kDeposOp;
        default:
            return kEdgeOp;
    }
}

}  // namespace talven
