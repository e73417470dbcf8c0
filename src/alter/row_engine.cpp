// The row engine. Each cursor keeps its own band and offset; the page store is asked for a
// band's address only when a cursor has moved into another band since it was last mapped, so
// a run over a conventional or EMS page costs one mapping per band and cursor. The two
// cursors use the page store's two cursors, whose windows never evict each other's band.

#include "alter/row_engine.h"

#include <algorithm>

#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "draw/range.h"

namespace talven {

namespace {

BandCursor cursorAt(const PageStore& page, int row, int byteColumn) {
    const int rowsPerBand = page.rowsPerBand();
    BandCursor c;
    c.band = static_cast<std::int16_t>(row / rowsPerBand);
    c.offset = (row % rowsPerBand) * page.rowBytes() + byteColumn;
    return c;
}

void down(BandCursor& c, int rowBytes) {
    c.offset += rowBytes;
    if (c.offset >= static_cast<std::int32_t>(kBandBytes)) {
        c.offset -= static_cast<std::int32_t>(kBandBytes);
        c.band = static_cast<std::int16_t>(c.band + 1);
    }
}

void up(BandCursor& c, int rowBytes) {
    c.offset -= rowBytes;
    if (c.offset < 0) {
        c.offset += static_cast<std::int32_t>(kBandBytes);
        c.band = static_cast<std::int16_t>(c.band - 1);
    }
}

}  // namespace

void AlterRun::placeDest(int row, int byteColumn) {
    dest = cursorAt(system.page, row, byteColumn);
    absoluteRow = row;
}

void AlterRun::placeSource(int row, int byteColumn) {
    source = cursorAt(system.page, row, byteColumn);
}

void AlterRun::destDown() {
    down(dest, system.page.rowBytes());
    ++absoluteRow;
}

void AlterRun::destUp() {
    up(dest, system.page.rowBytes());
    --absoluteRow;
}

void AlterRun::sourceDown() {
    down(source, system.page.rowBytes());
}

void AlterRun::sourceUp() {
    up(source, system.page.rowBytes());
}

std::uint8_t* AlterRun::destBytes() {
    if (destBase == nullptr || destMappedBand != dest.band) {
        system.page.primaryBand = dest.band;
        destBase = system.page.mapPrimary();
        destMappedBand = dest.band;
    }
    return destBase + dest.offset;
}

std::uint8_t* AlterRun::sourceBytes() {
    if (sourceBase == nullptr || sourceMappedBand != source.band) {
        system.page.secondaryBand = source.band;
        sourceBase = system.page.mapSecondary();
        sourceMappedBand = source.band;
    }
    return sourceBase + source.offset;
}

void AlterRun::forgetMappings() {
    destBase = nullptr;
    sourceBase = nullptr;
}

AlterEnd runAlteration(System& system, const AlterOp& op) {
    const KeyEvent key = selectRange(system);
    if (key.index == key::kEsc) return AlterEnd::Escaped;
    // F2 at the second corner ends the selection without a range: nothing to do, and the
    // list comes back.
    if (key.index != key::kEnter) return AlterEnd::Done;
    progressReset(system);
    runOnRange(system, op);
    return AlterEnd::Done;
}

bool normalisedRun(System& system, AlterRun& run) {
    Range& r = system.pointer.range;
    normaliseRange(r);
    run.left = r.startByte;
    run.width = r.rangeWidthBytes;
    run.top = r.startRow;
    run.height = r.rangeHeight;
    // A range reaches past the page only through corners set outside a selection (the rows
    // of the colour planes): keep the run on the page, since a row past its end would land
    // in the page store's spare band, which is a band of the page itself.
    const int pageRows = system.page.pageRows;
    const int rowBytes = system.page.rowBytes();
    run.left = std::clamp(run.left, 0, rowBytes);
    run.top = std::clamp(run.top, 0, pageRows);
    run.width = std::min(run.width, rowBytes - run.left);
    run.height = std::min(run.height, pageRows - run.top);
    return run.width > 0 && run.height > 0;
}

void runOnRange(System& system, const AlterOp& op) {
    AlterRun run(system, op);
    if (!normalisedRun(system, run)) {
        blop(system);
        refreshWindow(system);
        return;
    }
    run.cleanMode = system.settings.byteAt(Settings::kCleanMode);
    run.placeDest(run.top, run.left);
    // Until prepareSource says otherwise the source is the destination: the in-place
    // operations read and write the same bytes.
    run.placeSource(run.top, run.left);
    if (op.prepareSource != nullptr) op.prepareSource(run);
    run.loopCount = run.height;
    if (op.setup != nullptr) op.setup(run);
    runRows(run);
    refreshWindow(system);
}

void runRows(AlterRun& run) {
    const AlterOp& op = run.op;
    const int steps = std::max(run.loopCount, 1);
    run.loopCount = steps;
    for (int remaining = steps; remaining >= 1; --remaining) {
        std::uint8_t* dest = run.destBytes();
        std::uint8_t* source = run.sourceBytes();
        if (op.transformRow != nullptr) op.transformRow(run, dest, source, run.width, remaining);
        if (op.stepSource != nullptr) op.stepSource(run);
        if (op.stepDest != nullptr) {
            op.stepDest(run);
        } else {
            run.destDown();
        }
    }
}

}  // namespace talven
