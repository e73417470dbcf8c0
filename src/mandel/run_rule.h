#pragma once
// The run rule of a picture row: after each computed pel, when the counts of the last three
// computed pels (h2, h1, h0, h0 the current one) are equal and h2 belongs to a slow point
// (h2 ≤ the iteration limit − 60: the point needed at least 61 passes), the next pels take h2
// without being computed: two when h2 < 50, else one, and no more than the row has left. Filled
// pels leave the history alone; otherwise it shifts (h2 = h1, h1 = h0). The history carries
// over from row to row and from one picture to the next.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "mandel/escape_count.h"

namespace talven {

// The history as a walk keeps it. The values are counts (16 bits); a speculative walk starts
// from kNoCount, which no count equals.
struct RunHistory {
    static constexpr std::uint32_t kNoCount = 0xFFFFFFFFu;
    std::uint32_t h2 = 0;
    std::uint32_t h1 = 0;
    std::uint32_t h0 = 0;
};

// The counts known of one picture row: counts[i] is valid where known[i] is set.
struct RowCounts {
    std::vector<std::uint16_t> counts;
    std::vector<std::uint8_t> known;
    void reset(std::size_t width) {
        counts.assign(width, 0);
        known.assign(width, 0);
    }
};

// What a walk needs of its row: the P of every pel, the row's Q, the limits and the kernel.
struct RowPoints {
    std::span<const std::int64_t> p;
    std::int64_t q = 0;
    EscapeLimits limits;
    EscapeKernel kernel = EscapeKernel::Scalar;
};

// The counts of the row above, which make better guesses than the pel before (neighbouring
// rows cross the same bands), and where to leave this row's counts for the row below: the
// count of every pel, computed or filled.
struct RowGuesses {
    std::span<const std::uint32_t> above;
    std::span<std::uint32_t> values;
};

// Walks one row by the run rule from `history`, computing the counts it needs that `row` does
// not know yet, and writes the count bytes of every pel to `bytes` (when it is not empty).
// Counts are computed in batches: from the pel needed, the walk is followed ahead with every
// unknown count guessed (as the one above it, or else as the one before it), and the pels
// that walk would compute are computed together (a wrong guess costs a count that is not used
// or a batch more; it never changes a pel). A walk stops early, with false, when `stop` is
// set.
bool walkRow(const RowPoints& points, RowCounts& row, RunHistory& history,
             std::span<std::uint8_t> bytes, const std::atomic<bool>* stop = nullptr,
             const RowGuesses& guesses = {});

}  // namespace talven
