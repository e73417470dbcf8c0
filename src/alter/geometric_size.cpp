// SIZE scales the range to a new width and height taken from a third point, the size point:
// the new picture keeps the range's top-left corner and is Wn bytes wide and Hn rows high,
// Wn and Hn being the size point's distances from the range's left byte and top row.
//
// Nearest-pel mapping in integers: new row i is old row ⌈(i + 1)·H / Hn⌉ − 1, and new pel x of
// a row is old pel min(⌈x·W / Wn⌉, 8·W − 1). The row accumulator sometimes described for
// shrinking (subtract Hn per old row, add H per new row, write while negative) does not give
// the same rows: from 3 rows to 1 it takes row 1 where the formula takes row 2. SIZE follows
// the formula. (The pel accumulator agrees with its formula.)
//
// Order: a shrinking height is produced from the top down, a growing one from the bottom up;
// within a row a shrinking or equal width from the left, a growing one from the right. The
// source row is then always at or past the new row in the direction of travel, and every old
// pel is read before its place is overwritten, with no copy of the range.
//
// The new area is clipped to the page: a size point above or to the left of the range can
// ask for an area past the row's end or the page's last row. The new picture keeps its scale
// and is cut at the page's edge.
//
// With CLEAN, the part of the old range that the new picture does not cover is cleared once
// the new picture is made; with LEAVE it keeps the old picture. (Clearing each source byte as
// it is read would lose old rows and pels that an enlargement reads more than once.)

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "alter/geometric_ops.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "draw/range.h"

namespace talven {

namespace {

constexpr int kMaxRowPels = 8 * 1024;

struct SizeRun : AlterRun {
    using AlterRun::AlterRun;

    int newWidth = 0;   // Wn, bytes
    int newHeight = 0;  // Hn, rows
    int outWidth = 0;   // the part of the new area on the page
    int outHeight = 0;
    bool topDown = true;
    bool fromLeft = true;
    int newRow = 0;  // the new row of the current step, counted from `top`
    // The old pel of each new pel of a row, counted from the range's left edge.
    std::array<std::uint16_t, kMaxRowPels> oldPel{};

    int oldRow(int i) const {
        const std::int64_t h = height;
        const std::int64_t hn = newHeight;
        return static_cast<int>(((i + 1) * h + hn - 1) / hn - 1);
    }
};

SizeRun& sizeRun(AlterRun& run) {
    return static_cast<SizeRun&>(run);
}

std::uint8_t gatherByte(const SizeRun& run, const std::uint8_t* source, int q) {
    unsigned v = 0;
    const std::uint16_t* pels = &run.oldPel[8 * static_cast<std::size_t>(q)];
    for (int k = 0; k < 8; ++k) {
        const unsigned p = pels[k];
        v = v << 1 | ((source[p >> 3] >> (7 - (p & 7))) & 1u);
    }
    return static_cast<std::uint8_t>(v);
}

void scaleRow(AlterRun& base, std::uint8_t* dest, std::uint8_t* source, int, int) {
    const SizeRun& run = sizeRun(base);
    if (run.fromLeft) {
        for (int q = 0; q < run.outWidth; ++q) dest[q] = gatherByte(run, source, q);
    } else {
        for (int q = run.outWidth - 1; q >= 0; --q) dest[q] = gatherByte(run, source, q);
    }
}

int nextNewRow(const SizeRun& run) {
    return run.topDown ? run.newRow + 1 : run.newRow - 1;
}

void sourceToNextRow(AlterRun& base) {
    SizeRun& run = sizeRun(base);
    const int next = nextNewRow(run);
    if (next >= 0 && next < run.outHeight) run.placeSource(run.top + run.oldRow(next), run.left);
}

void destToNextRow(AlterRun& base) {
    SizeRun& run = sizeRun(base);
    if (run.topDown) {
        run.destDown();
    } else {
        run.destUp();
    }
    run.newRow = nextNewRow(run);
}

const AlterOp kSizeOp{nullptr, nullptr, scaleRow, sourceToNextRow, destToNextRow};

void clearUncovered(SizeRun& run) {
    for (int r = 0; r < run.height; ++r) {
        const int from = r < run.outHeight ? run.outWidth : 0;
        if (from >= run.width) continue;
        run.placeDest(run.top + r, run.left + from);
        std::memset(run.destBytes(), 0, static_cast<std::size_t>(run.width - from));
    }
}

}  // namespace

void sizeOnRange(System& system) {
    SizeRun run(system, kSizeOp);
    if (!normalisedRun(system, run)) {
        blop(system);
        refreshWindow(system);
        return;
    }
    // The size point's bit is not looked at: the new width is whole bytes.
    const PagePoint size = system.pointer.range.size;
    run.newWidth = std::abs(size.byte - run.left);
    run.newHeight = std::abs(size.row - run.top);
    if (run.newWidth == 0 || run.newHeight == 0) {
        blop(system);
        refreshWindow(system);
        return;
    }
    progressReset(system);

    run.outWidth = std::min({run.newWidth, system.page.rowBytes() - run.left, kMaxRowPels / 8});
    run.outHeight = std::min(run.newHeight, system.page.pageRows - run.top);
    run.topDown = run.newHeight < run.height;
    run.fromLeft = run.newWidth <= run.width;
    const int lastPel = 8 * run.width - 1;
    for (int x = 0; x < 8 * run.outWidth; ++x) {
        const int p = (x * run.width + run.newWidth - 1) / run.newWidth;
        run.oldPel[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(std::min(p, lastPel));
    }
    run.cleanMode = system.settings.byteAt(Settings::kCleanMode);

    run.newRow = run.topDown ? 0 : run.outHeight - 1;
    run.placeDest(run.top + run.newRow, run.left);
    run.placeSource(run.top + run.oldRow(run.newRow), run.left);
    run.loopCount = run.outHeight;
    runRows(run);
    if (run.cleanMode != 0) clearUncovered(run);
    refreshWindow(system);
}

AlterEnd alterSize(System& system) {
    const KeyEvent key = selectRangeAndSize(system);
    if (key.index == key::kEsc) return AlterEnd::Escaped;
    if (key.index != key::kEnter) return AlterEnd::Done;
    sizeOnRange(system);
    return AlterEnd::Done;
}

}  // namespace talven
