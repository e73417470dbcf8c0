/*
 * Sets up, draws and zooms a Mandelbrot picture inside a byte-aligned rectangle of the page. The
 * settings gather in system.mandel and stay there between commands. GO checks them, points the
 * codec's window at the range and lets drawPicture deliver rows, which pass one at a time through
 * placeRow into that window. ZOOM turns a rectangle into distances from the range's edges and
 * moves the bounds by as many steps, so the next GO draws the chosen part.
 */
#include "mandel/mandel_commands.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "draw/range.h"
#include "mandel/fixed48.h"
#include "mandel/mandel_picture.h"
#include "mandel/number_entry.h"
#include "ui/keys.h"

namespace talven {

namespace {

// One prompt serves all four bounds.
constexpr char kBoundPrompt[] = " Pmax > ____________ ";
constexpr char kIterPrompt[] = " Iter > ____________ ";
constexpr char kModulusPrompt[] = " Modl > ____________ ";

constexpr char kNoRangeText[] =
    "You must specify a range before\n  you can start calculations\n   PRESS ANY KEY TO CONTINUE";
constexpr char kNoNumbersText[] =
    "You must specify Pmax, Pmin, Qmax\n    Qmin, Iter, and Modulus\n   PRESS ANY KEY TO "
    "CONTINUE";
constexpr int kMessageX = 64;
constexpr int kMessageY = 48;

void threeBlops(System& system) {
    blop(system);
    blop(system);
    blop(system);
}

// A refusal of GO: the message, a key, a blip, the window redrawn, and the command ends.
[[noreturn]] void refuse(System& system, std::string_view text) {
    setTextCursor(system, kMessageX, kMessageY, kMessageX);
    showBox(system, text);
    readKey(system);
    blip(system);
    system.text.leftMargin = 0;
    refreshWindow(system);
    // Leaves the command by unwinding, so the lines after a refuse call run only when its check
    // passed.
    endCommand();
}

// Corners in one byte column or on one row enclose nothing. The height needs its own test because
// it is divided by the planes: 3 page rows on 4 planes give 0. Width and height are later divisors
// in pictureSteps.
bool rangeSet(const MandelRange& r) {
    return r.leftByte != r.rightByte && r.topRow != r.bottomRow && r.height != 0;
}

// Zero stands for "not entered", so a bound typed as 0 is refused like one never typed.
bool numbersEntered(const MandelState& m) {
    return isEntered(m.pmax) && isEntered(m.pmin) && isEntered(m.qmax) && isEntered(m.qmin) &&
           isEntered(m.iter) && isEntered(m.modulus);
}

// The right column is exclusive: columns 10 to 42 make 256 pels.
std::uint16_t widthPels(const MandelRange& r) {
    return static_cast<std::uint16_t>(8 * (r.rightByte - r.leftByte));
}

// Hands one picture row's page bytes to the transfer window.
bool placeRow(System& system, std::span<const std::uint8_t> bytes) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    // A row larger than the buffer goes to placeStream instead of being copied. Either result
    // becomes the sink's answer, and false ends the picture after this row.
    if (io.size() < bytes.size()) return placeStream(system, bytes);
    std::copy(bytes.begin(), bytes.end(), io.begin());
    return placeBytes(system, bytes.size());
}

// Negative steps move the bound against the sign of the step.
Fixed48 movedBy(const Fixed48& bound, std::int32_t steps, const Fixed48& step) {
    return fixedAdd(bound, fixedMultiply(fixedFromInteger(steps), step));
}

// A row difference in picture rows: its magnitude divided by the planes, its sign kept.
std::int32_t pictureRows(std::int32_t pageRows, int planes) {
    // Part rows drop toward zero: on 4 planes, 7 page rows count as 1 and -7 as -1.
    const std::int32_t rows = std::abs(pageRows) / std::max(planes, 1);
    return pageRows < 0 ? -rows : rows;
}

}  // namespace

void mandelRangeCommand(System& system) {
    const KeyEvent key = selectRange(system);
    const Range& r = system.pointer.range;
    const int planes = std::max<int>(system.display.planesInUse, 1);
    // Built apart from system.mandel.range, so a cancelled or empty selection leaves the stored
    // range intact.
    MandelRange next;
    next.leftByte = std::min(r.startByte, r.endByte);
    next.rightByte = std::max(r.startByte, r.endByte);
    next.topRow = std::min(r.startRow, r.endRow);
    next.bottomRow = std::max(r.startRow, r.endRow);
    next.height = static_cast<std::uint16_t>((next.bottomRow - next.topRow) / planes);
    if (key.index != key::kEnter || !rangeSet(next)) {
        threeBlops(system);
        refreshWindow(system);
        return;
    }
    system.mandel.range = next;
    refreshWindow(system);
}

void mandelPmaxCommand(System& system) {
    enterNumber(system, kBoundPrompt, system.mandel.pmax);
}
void mandelPminCommand(System& system) {
    enterNumber(system, kBoundPrompt, system.mandel.pmin);
}
void mandelQmaxCommand(System& system) {
    enterNumber(system, kBoundPrompt, system.mandel.qmax);
}
void mandelQminCommand(System& system) {
    enterNumber(system, kBoundPrompt, system.mandel.qmin);
}
void mandelIterCommand(System& system) {
    enterNumber(system, kIterPrompt, system.mandel.iter);
}
void mandelModulusCommand(System& system) {
    enterNumber(system, kModulusPrompt, system.mandel.modulus);
}

void mandelGoCommand(System& system) {
    MandelState& m = system.mandel;
    Range& r = system.pointer.range;
    r.startByte = m.range.leftByte;
    r.startBit = 0;
    r.startRow = m.range.topRow;
    r.endByte = m.range.rightByte;
    r.endBit = 0;
    r.endRow = m.range.bottomRow;
    // Tested before any step is worked out, since pictureSteps divides by the width and the
    // height.
    if (!rangeSet(m.range)) refuse(system, kNoRangeText);
    if (!numbersEntered(m)) refuse(system, kNoNumbersText);

    normaliseRange(r);
    CodecState& codec = system.codec;
    setWindowCorners(codec.window,
                     RangeCorners{r.startByte, 0, r.startRow, r.endByte, 0, r.endRow});
    codec.fileRowBytes = static_cast<std::uint16_t>(r.rangeWidthBytes);
    codec.fileRows = static_cast<std::uint16_t>(r.rangeHeight);
    codec.fileWidth = static_cast<std::uint16_t>(r.rangeWidthPels);
    codec.xorPlacement = false;
    codec.aborted = false;
    progressReset(system);

    PictureSpec spec;
    spec.pmin = m.pmin;
    spec.qmax = m.qmax;
    spec.widthPels = widthPels(m.range);
    spec.steps = pictureSteps(m, spec.widthPels, m.range.height);
    spec.rows = static_cast<std::uint16_t>(r.rangeHeight);
    // Only the integer words count here: an Iter of 100.75 runs with 100, and the sign bytes play
    // no part.
    spec.limits = EscapeLimits{m.iter.integer, static_cast<std::int16_t>(m.modulus.integer)};
    spec.mapping = ColourMapping{system.options.mandelColourShift,
                                 system.options.mandelDither ? Dither::On : Dither::Off,
                                 system.display.planesInUse == 4 ? 4 : 1};
    spec.threads = m.threads;
    spec.kernel = bestEscapeKernel();

    // Starts from the counts the last GO left, so the first pels of a picture can be filled on the
    // strength of the previous one.
    RunHistory history{m.history[0], m.history[1], m.history[2]};
    // The history is kept as each row ends, so that an unwind from inside a row's delivery
    // (Ctrl-Break) leaves it where the delivered rows took it.
    drawPicture(spec, history, [&](const PictureRow& row) {
        m.history = {static_cast<std::uint16_t>(history.h2), static_cast<std::uint16_t>(history.h1),
                     static_cast<std::uint16_t>(history.h0)};
        return placeRow(system, row.pageBytes);
    });
    refreshWindow(system);
    endCommand();
}

void mandelZoomCommand(System& system) {
    MandelState& m = system.mandel;
    if (!rangeSet(m.range)) refuse(system, kNoRangeText);
    const KeyEvent key = selectRange(system);
    if (key.index != key::kEnter) {
        refreshWindow(system);
        return;
    }
    const Range& r = system.pointer.range;
    // The corners in order: rows apart, byte columns together with their pels.
    const std::int32_t firstRow = std::min(r.startRow, r.endRow);
    const std::int32_t secondRow = std::max(r.startRow, r.endRow);
    // Pels count from the page's left edge: byte 12, bit 3 is pel 99.
    std::int32_t firstPel = 8 * std::int32_t{r.startByte} + r.startBit;
    std::int32_t secondPel = 8 * std::int32_t{r.endByte} + r.endBit;
    if (r.endByte < r.startByte) std::swap(firstPel, secondPel);

    // Must come before the assignments below, which overwrite the bounds the steps are derived
    // from.
    const PictureSteps steps = pictureSteps(m, widthPels(m.range), m.range.height);
    const int planes = system.display.planesInUse;
    // Each bound moves from its own old edge. With columns 10 to 42 and P from -2 to 2, dP is
    // 1/64; a selection from pel 144 to 272 moves Pmin by 64 steps to -1 and Pmax by -64 steps to
    // 1.
    m.pmin = movedBy(m.pmin, firstPel - 8 * std::int32_t{m.range.leftByte}, steps.dP);
    m.pmax = movedBy(m.pmax, secondPel - 8 * std::int32_t{m.range.rightByte}, steps.dP);
    // With Qmax above Qmin, dQ is negative, so moving down the page lowers Q. For Q from 1 to -1
    // over 128 rows, a top edge 32 picture rows down gives Qmax 0.5.
    m.qmax = movedBy(m.qmax, pictureRows(firstRow - m.range.topRow, planes), steps.dQ);
    m.qmin = movedBy(m.qmin, pictureRows(secondRow - m.range.bottomRow, planes), steps.dQ);
    refreshWindow(system);
}

}  // namespace talven
