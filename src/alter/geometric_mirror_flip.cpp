// MIRROR reverses every row of the range left to right; FLIP reverses the order of its rows.
// Neither moves pels out of the range, so neither looks at CleanMode.

#include <algorithm>

#include "alter/geometric_ops.h"
#include "alter/geometric_pels.h"

namespace talven {

void reverseRow(std::uint8_t* row, int width) {
    // Byte k changes places with byte width − 1 − k, both bit-reversed; the middle byte of an
    // odd width is bit-reversed where it is.
    std::uint8_t* lo = row;
    std::uint8_t* hi = row + width - 1;
    while (lo < hi) {
        const std::uint8_t a = *lo;
        *lo++ = kReversedPels[*hi];
        *hi-- = kReversedPels[a];
    }
    if (lo == hi) *lo = kReversedPels[*lo];
}

namespace {

void mirrorRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    reverseRow(dest, width);
}

// The source starts on the range's last row and climbs while the destination goes down, for
// half the rows: each step swaps a pair, and the middle row of an odd height stays.
void flipSource(AlterRun& run) {
    run.placeSource(run.top + run.height - 1, run.left);
}
void flipSetup(AlterRun& run) {
    run.loopCount = run.height / 2;
}
void swapRows(AlterRun&, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    if (dest != source) std::swap_ranges(dest, dest + width, source);
}
void sourceUp(AlterRun& run) {
    run.sourceUp();
}

}  // namespace

const AlterOp kMirrorOp{nullptr, nullptr, mirrorRow, nullptr, nullptr};
const AlterOp kFlipOp{flipSource, flipSetup, swapRows, sourceUp, nullptr};

}  // namespace talven
