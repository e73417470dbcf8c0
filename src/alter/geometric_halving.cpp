// SHORTEN keeps every other row, SHRINK every other row and every other pel, THIN every other
// pel. Output rows are written top-down from source rows at or below them, and output bytes
// left to right from source bytes at or right of them, so everything is read before it is
// overwritten. With CLEAN each source byte is cleared as it is read (the output write that
// follows puts it back where output and source coincide), and SHORTEN and SHRINK also clear
// the row they skip; with LEAVE the right half of each output row and the rows below the
// output keep the old picture.

#include <cstring>

#include "alter/geometric_ops.h"
#include "alter/geometric_pels.h"
#include "core/system.h"

namespace talven {

void halveRow(std::uint8_t* dest, std::uint8_t* source, int width, bool clear) {
    const std::ptrdiff_t outBytes = width / 2;
    if (clear) {
        for (std::ptrdiff_t k = 0; k < outBytes; ++k) {
            const std::uint8_t a = source[2 * k];
            const std::uint8_t b = source[2 * k + 1];
            source[2 * k] = 0;
            source[2 * k + 1] = 0;
            dest[k] = static_cast<std::uint8_t>(kEvenPels[a] << 4 | kEvenPels[b]);
        }
    } else {
        for (std::ptrdiff_t k = 0; k < outBytes; ++k) {
            dest[k] = static_cast<std::uint8_t>(kEvenPels[source[2 * k]] << 4 |
                                                kEvenPels[source[2 * k + 1]]);
        }
    }
}

namespace {

bool clean(const AlterRun& run) {
    return run.cleanMode != 0;
}

int rowOf(const AlterRun& run, const BandCursor& c) {
    const PageStore& page = run.system.page;
    return c.band * page.rowsPerBand() + c.offset / page.rowBytes();
}

// SHORTEN and SHRINK: half the rows (an H of 1 still runs once, onto itself); the source
// starts on row `top` like the destination and moves two rows a step.
void halfTheRows(AlterRun& run) {
    run.loopCount = run.height / 2;
}

void copyRow(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    if (dest == source) return;
    std::memcpy(dest, source, static_cast<std::size_t>(width));
    if (clean(run)) std::memset(source, 0, static_cast<std::size_t>(width));
}

void shrinkRow(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    halveRow(dest, source, width, clean(run));
}

// Two rows down; with CLEAN the row passed over is cleared on the way. That row is at most
// the one just below the range; should that lie past the page (a range cut at the page's
// end), there is nothing to clear.
void sourceDownTwo(AlterRun& run) {
    run.sourceDown();
    if (clean(run) && rowOf(run, run.source) < run.system.page.pageRows)
        std::memset(run.sourceBytes(), 0, static_cast<std::size_t>(run.width));
    run.sourceDown();
}

// THIN: each output row is made from the row below it, the last one from the row just below
// the range. Where the range was cut at the page's end there is no such row: the last output
// row is then made from a blank row.
void sourceBelow(AlterRun& run) {
    run.placeSource(run.top + 1, run.left);
}

void thinRow(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    if (rowOf(run, run.source) >= run.system.page.pageRows) {
        std::memset(dest, 0, static_cast<std::size_t>(width / 2));
        return;
    }
    halveRow(dest, source, width, clean(run));
}

void sourceDown(AlterRun& run) {
    run.sourceDown();
}

}  // namespace

const AlterOp kShortenOp{nullptr, halfTheRows, copyRow, sourceDownTwo, nullptr};
const AlterOp kShrinkOp{nullptr, halfTheRows, shrinkRow, sourceDownTwo, nullptr};
const AlterOp kThinOp{sourceBelow, nullptr, thinRow, sourceDown, nullptr};

}  // namespace talven
