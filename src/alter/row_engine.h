#pragma once
// The row engine of the image alterations: a common prologue takes the range, then a loop
// visits it row by row through two band cursors, calling the operation's hooks. The
// destination cursor is the page store's primary cursor, the source cursor its secondary one,
// so that a destination band and a source band are mapped at the same time.

#include <cstdint>

namespace talven {

struct System;

// A row position: a band and a byte offset inside its 32768 bytes. Rows are whole inside a
// band, so a run of bytes past the end of a row continues into the next row.
struct BandCursor {
    std::int16_t band = 0;
    std::int32_t offset = 0;
};

struct AlterRun;

// One table-driven operation: five hooks. A null hook does nothing (a null stepSource leaves
// the source where it is; a null stepDest still moves the destination one row down, the
// common case).
struct AlterOp {
    // Once, after the destination is placed on row `top`, byte `left`: places the source
    // cursor (or fills the window buffer).
    void (*prepareSource)(AlterRun& run) = nullptr;
    // Once, after prepareSource, with the loop count already set to `height`: may change the
    // loop count, the width, the height, or set a running value.
    void (*setup)(AlterRun& run) = nullptr;
    // Once per step. `dest` and `source` point at the cursors' bytes in the mapped bands;
    // `remaining` counts down from the loop count to 1.
    void (*transformRow)(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width,
                         int remaining) = nullptr;
    void (*stepSource)(AlterRun& run) = nullptr;
    void (*stepDest)(AlterRun& run) = nullptr;
};

// The running operation: its range, cursors and the parameters some operations keep.
struct AlterRun {
    AlterRun(System& s, const AlterOp& o) : system(s), op(o) {}

    System& system;
    const AlterOp& op;

    // The normalised range: byte column, width in bytes, first row, height in rows.
    int left = 0;
    int width = 0;
    int top = 0;
    int height = 0;
    int loopCount = 0;
    std::uint8_t cleanMode = 0;    // 0 LEAVE, 1 CLEAN
    std::int32_t absoluteRow = 0;  // the page row of the destination (BFILL's pattern row)

    BandCursor dest;
    BandCursor source;

    // Parameters of the operations that need them.
    int tiltVariant = 0;         // 1, 2, or 0 for ½
    std::int32_t tiltShift = 0;  // pels, signed
    int neighbourhoodMode = 0;   // CONTRAST 0, SMOOTH 1, BLUR 2, WASH 3, UNSTEP 4
    int turnBand = 0;

    // Cursor moves (one row, wrapping into the next or previous band).
    void placeDest(int row, int byteColumn);
    void placeSource(int row, int byteColumn);
    void destDown();
    void destUp();
    void sourceDown();
    void sourceUp();
    // The address of a cursor's byte; maps its band through the page store when needed.
    std::uint8_t* destBytes();
    std::uint8_t* sourceBytes();
    // For a hook that mapped the page store's cursors itself: the next destBytes and
    // sourceBytes map again.
    void forgetMappings();

    // The bands last mapped for the two cursors and their addresses.
    std::uint8_t* destBase = nullptr;
    std::uint8_t* sourceBase = nullptr;
    std::int16_t destMappedBand = 0;
    std::int16_t sourceMappedBand = 0;
};

// What a prologue reports to the alteration list: the range was chosen (the operation ran, or
// blopped on an empty range), or the range selection ended with Esc.
enum class AlterEnd : std::uint8_t { Done, Escaped };

// The common prologue and the loop: asks for the range, resets the progress mark, normalises,
// blops on an empty range, copies CleanMode, runs the hooks, refreshes the page window.
AlterEnd runAlteration(System& system, const AlterOp& op);

// An entry of the alteration list: asks for its range and runs.
using AlterEntry = AlterEnd (*)(System&);

// The entry of an operation that runs through the engine as it is: the common prologue and
// the loop with `Op`.
template <const AlterOp& Op>
AlterEnd runAlterationOf(System& system) {
    return runAlteration(system, Op);
}

// Steps 3 and 4 without the blop: normalises system.pointer.range and sets the run's left,
// width, top and height, kept on the page. False when the range is empty.
bool normalisedRun(System& system, AlterRun& run);

// Steps 3 to 8 only, for a range already chosen (range in system.pointer): the entry point
// of the engine for tests and for operations with their own start (SIZE, TURN).
void runOnRange(System& system, const AlterOp& op);
// The loop of step 7 alone, on a run already placed and set up.
void runRows(AlterRun& run);

}  // namespace talven
