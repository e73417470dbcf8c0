// WIDEN doubles every pel of a row, TALLER every row, DOUBLE both. Growing pels are written
// from the right and growing rows from the bottom, so each old pel and row is read before its
// place is overwritten. None of the three looks at CleanMode: they cover all they read.

#include <cstring>

#include "alter/geometric_ops.h"
#include "alter/geometric_pels.h"
#include "core/system.h"

namespace talven {

void doubleRow(std::uint8_t* dest, const std::uint8_t* source, int width) {
    for (std::ptrdiff_t k = width - 1; k >= 0; --k) {
        const std::uint16_t pair = kDoubledPels[source[k]];
        dest[2 * k] = static_cast<std::uint8_t>(pair >> 8);
        dest[2 * k + 1] = static_cast<std::uint8_t>(pair & 0xFF);
    }
}

namespace {

// The doubled width has to end before the row's last byte: a range wider than half of what
// remains of the row is doubled only in its left part.
void limitWidth(AlterRun& run) {
    const int rowBytes = run.system.page.rowBytes();
    if (run.left + 2 * run.width >= rowBytes) run.width = (rowBytes - run.left - 1) / 2;
}

void widenSetup(AlterRun& run) {
    limitWidth(run);
}

void widenRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    doubleRow(dest, dest, width);
}

// TALLER and DOUBLE: the doubled height ends at row top + 2·H, at most the page's last row.
// The loop runs 2·H steps from the bottom: the destination starts on row top + 2·H and the
// source on row top + H, and old row top + k lands on rows top + 2k − 1 and top + 2k. Row
// `top` itself is not touched. When the limit leaves no row to double, the one step the loop
// always runs is given no bytes, so nothing changes (row `top` would otherwise be widened in
// place by DOUBLE).
void doublingSetup(AlterRun& run) {
    limitWidth(run);
    const int pageRows = run.system.page.pageRows;
    if (run.top + 2 * run.height >= pageRows) run.height = (pageRows - run.top - 1) / 2;
    if (run.height <= 0) {
        run.height = 0;
        run.width = 0;
    }
    run.loopCount = 2 * run.height;
    run.placeDest(run.top + 2 * run.height, run.left);
    run.placeSource(run.top + run.height, run.left);
}

// A step's remaining count equals its destination row's distance from `top` (both start at
// 2·H and fall by one a step): the source climbs after every step whose count is odd.
void doublingSourceStep(AlterRun& run) {
    if ((run.absoluteRow - run.top) % 2 != 0) run.sourceUp();
}

void destUp(AlterRun& run) {
    run.destUp();
}

void tallerRow(AlterRun&, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    if (dest != source) std::memcpy(dest, source, static_cast<std::size_t>(width));
}

void doubleSourceRow(AlterRun&, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    doubleRow(dest, source, width);
}

}  // namespace

const AlterOp kWidenOp{nullptr, widenSetup, widenRow, nullptr, nullptr};
const AlterOp kTallerOp{nullptr, doublingSetup, tallerRow, doublingSourceStep, destUp};
const AlterOp kDoubleOp{nullptr, doublingSetup, doubleSourceRow, doublingSourceStep, destUp};

}  // namespace talven
