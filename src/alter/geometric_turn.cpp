// TURN reflects the square of 8·W × 8·W pels at the range's top-left corner about its
// top-left to bottom-right diagonal: pel (p, r) goes to (r, p). It runs the row engine twice,
// once per band of 8 rows each time: the first pass transposes every 8 × 8 block in place,
// the second exchanges block (i, j) with block (j, i) above the diagonal. No pel is kept
// anywhere but in the page and the block at hand.
//
// The square has to lie on the page. When it would reach below the page's last row it is
// made smaller, to the largest square of whole bytes that fits below the range's top row;
// when not even one 8-row band fits, TURN refuses with a blop.

#include <algorithm>
#include <array>

#include "alter/geometric_ops.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "draw/range.h"

namespace talven {

namespace {

constexpr int kBlock = 8;

// Transposes an 8 × 8 block held with row 0 in the top byte and each row's leftmost pel in
// its top bit: bit j of row i becomes bit i of row j. Three rounds swap the 1 × 1, 2 × 2 and
// 4 × 4 sub-blocks lying off the diagonal.
std::uint64_t transposeBlock(std::uint64_t x) {
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// Pass 1, one step per band of 8 rows. The destination is on the band's first row; rows of
// the band that lie in the next page band are reached through the source cursor, which keeps
// that page band mapped next to the destination's.
void transposeBlocks(AlterRun& run, std::uint8_t* dest, std::uint8_t*, int width, int) {
    const std::ptrdiff_t rowBytes = run.system.page.rowBytes();
    std::array<std::uint8_t*, kBlock> rows{};
    int inBand = 0;  // rows of the block in the destination's page band
    while (inBand < kBlock &&
           run.dest.offset + inBand * rowBytes < static_cast<std::int32_t>(kBandBytes)) {
        rows[static_cast<std::size_t>(inBand)] = dest + inBand * rowBytes;
        ++inBand;
    }
    if (inBand < kBlock) {
        run.placeSource(run.absoluteRow + inBand, run.left);
        std::uint8_t* next = run.sourceBytes();
        for (int k = inBand; k < kBlock; ++k)
            rows[static_cast<std::size_t>(k)] = next + (k - inBand) * rowBytes;
    }
    for (int c = 0; c < width; ++c) {
        std::uint64_t block = 0;
        for (std::uint8_t* row : rows) block = block << 8 | row[c];
        block = transposeBlock(block);
        for (int k = kBlock - 1; k >= 0; --k) {
            rows[static_cast<std::size_t>(k)][c] = static_cast<std::uint8_t>(block);
            block >>= 8;
        }
    }
}

void downOneBand(AlterRun& run) {
    for (int k = 0; k < kBlock; ++k) run.destDown();
}

// Pass 2, one step per band i: block (i, j) of band i, byte column left + j, changes places
// with block (j, i) for every j > i. Row k of the one block changes places with row k of the
// other, so the exchange goes row by row: the destination on row k of band i, the source
// down rows k of bands i + 1, i + 2, … .
void exchangeBlocks(AlterRun& run, std::uint8_t*, std::uint8_t*, int width, int) {
    const int i = run.turnBand;
    const int bandTop = run.top + kBlock * i;
    for (int k = 0; k < kBlock; ++k) {
        run.placeDest(bandTop + k, run.left);
        std::uint8_t* row = run.destBytes();
        for (int j = i + 1; j < width; ++j) {
            run.placeSource(run.top + kBlock * j + k, run.left);
            std::uint8_t* other = run.sourceBytes();
            std::swap(row[j], other[i]);
        }
    }
    run.placeDest(bandTop, run.left);
    ++run.turnBand;
}

const AlterOp kTurnBlocksOp{nullptr, nullptr, transposeBlocks, nullptr, downOneBand};
const AlterOp kTurnExchangeOp{nullptr, nullptr, exchangeBlocks, nullptr, downOneBand};

// One pass of the engine over the W bands of the square.
void turnPass(System& system, const AlterOp& op, const AlterRun& range) {
    AlterRun run(system, op);
    run.left = range.left;
    run.width = range.width;
    run.top = range.top;
    run.height = range.height;
    run.cleanMode = range.cleanMode;
    run.placeDest(run.top, run.left);
    run.placeSource(run.top, run.left);
    run.turnBand = 0;
    run.loopCount = run.width;
    runRows(run);
}

}  // namespace

void turnOnRange(System& system) {
    AlterRun range(system, kTurnBlocksOp);
    const bool chosen = normalisedRun(system, range);
    range.width = std::min(range.width, (system.page.pageRows - range.top) / kBlock);
    if (!chosen || range.width <= 0) {
        blop(system);
        refreshWindow(system);
        return;
    }
    range.cleanMode = system.settings.byteAt(Settings::kCleanMode);
    turnPass(system, kTurnBlocksOp, range);
    turnPass(system, kTurnExchangeOp, range);
    refreshWindow(system);
}

AlterEnd alterTurn(System& system) {
    const KeyEvent key = selectRange(system);
    if (key.index == key::kEsc) return AlterEnd::Escaped;
    if (key.index != key::kEnter) return AlterEnd::Done;
    progressReset(system);
    turnOnRange(system);
    return AlterEnd::Done;
}

}  // namespace talven
