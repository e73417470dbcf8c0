// The six tilts shear the range: every row is shifted right by the current tilt shift, which
// then grows (LTILT) or shrinks (RTILT) by 1, by 2, or by 1 on every other row (variant ½).
// LTILT starts at 0, so the top row stays and lower rows move further right; RTILT starts at
// the shift the last row would have reached, so the top row moves furthest. The picture
// moves out of the range's right edge into the rest of the page row; pels that would pass the
// row's end are dropped, never written into the next row. With LEAVE the first pels of a row
// keep the old picture; with CLEAN every byte read is cleared, so they become 0.

#include <algorithm>

#include "alter/geometric_ops.h"
#include "core/system.h"

namespace talven {

namespace {

enum class TiltSide : std::uint8_t { Left, Right };
constexpr int kHalfVariant = 0;  // the ½ variant's tiltVariant

// Shifts the `width` bytes at `row` right by `shift` pels within `room` bytes (the rest of the
// page row). Bytes are taken from the right: byte c goes to byte c + b shifted right by t
// (keeping that byte's top t pels) and its low t pels to the top of byte c + b + 1 (keeping
// the rest of it); b and t are the shift's bytes and bits. A byte is read before any write
// reaches it, since all writes land at or right of the byte being read.
void shiftRowRight(std::uint8_t* row, int width, int room, std::int32_t shift, bool clear) {
    const std::int32_t bytes = shift / 8;
    const int bits = static_cast<int>(shift % 8);
    const auto keepTop = static_cast<std::uint8_t>(~(0xFF >> bits));
    const auto keepLow = static_cast<std::uint8_t>(0xFF >> bits);
    for (int c = width - 1; c >= 0; --c) {
        const std::uint8_t v = row[c];
        if (clear) row[c] = 0;
        const std::int32_t to = c + bytes;
        if (to < room) row[to] = static_cast<std::uint8_t>((row[to] & keepTop) | (v >> bits));
        if (bits != 0 && to + 1 < room) {
            row[to + 1] = static_cast<std::uint8_t>((row[to + 1] & keepLow) | (v << (8 - bits)));
        }
    }
}

// How much the shift changes after a row: 1, 2, or for ½ 1 when the step's remaining count
// is even and 0 when it is odd.
int shiftStep(int variant, int remaining) {
    if (variant == kHalfVariant) return remaining % 2 == 0 ? 1 : 0;
    return variant;
}

template <TiltSide side, int variant>
void tiltSetup(AlterRun& run) {
    run.tiltVariant = variant;
    if constexpr (side == TiltSide::Left) {
        run.tiltShift = 0;
    } else if constexpr (variant == kHalfVariant) {
        run.tiltShift = run.height / 2;
    } else {
        run.tiltShift = std::int32_t{variant} * run.height;
    }
}

template <TiltSide side>
void tiltRow(AlterRun& run, std::uint8_t* dest, std::uint8_t*, int width, int remaining) {
    // The shift never falls below 0 (RTILT starts at what its steps take away), but a
    // negative one would index left of the row.
    const std::int32_t shift = std::max<std::int32_t>(run.tiltShift, 0);
    shiftRowRight(dest, width, run.system.page.rowBytes() - run.left, shift, run.cleanMode != 0);
    const int step = shiftStep(run.tiltVariant, remaining);
    run.tiltShift += side == TiltSide::Left ? step : -step;
}

template <TiltSide side, int variant>
constexpr AlterOp tiltOp() {
    return AlterOp{nullptr, tiltSetup<side, variant>, tiltRow<side>, nullptr, nullptr};
}

}  // namespace

const AlterOp kLTilt1Op = tiltOp<TiltSide::Left, 1>();
const AlterOp kLTilt2Op = tiltOp<TiltSide::Left, 2>();
const AlterOp kLTiltHalfOp = tiltOp<TiltSide::Left, kHalfVariant>();
const AlterOp kRTilt1Op = tiltOp<TiltSide::Right, 1>();
const AlterOp kRTilt2Op = tiltOp<TiltSide::Right, 2>();
const AlterOp kRTiltHalfOp = tiltOp<TiltSide::Right, kHalfVariant>();

}  // namespace talven
