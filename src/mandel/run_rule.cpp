#include "mandel/run_rule.h"

#include <algorithm>

namespace talven {

namespace {

// Pels computed together: enough to keep the lanes of a kernel busy, few enough that a wrong
// guess wastes little.
constexpr std::size_t kBatchPels = 128;
constexpr std::size_t kLookaheadPels = 4 * kBatchPels;

struct Rule {
    std::uint32_t passes = 0;

    bool fills(const RunHistory& h, std::uint32_t current) const {
        return h.h2 != RunHistory::kNoCount && h.h2 + 60 <= passes && h.h1 == h.h2 &&
               current == h.h2;
    }
    // Pels filled after pel `at` of a row `width` pels wide.
    static std::size_t fillCount(std::uint32_t h2, std::size_t at, std::size_t width) {
        const std::size_t wanted = h2 < 50 ? 2 : 1;
        return std::min(wanted, width - at - 1);
    }
};

// Computes the unknown counts the walk from pel `from` is likely to need, pel `from` first.
void computeBatch(const RowPoints& points, RowCounts& row, const Rule& rule, RunHistory h,
                  std::size_t from, std::span<const std::uint32_t> above) {
    const std::size_t width = row.counts.size();
    std::array<std::uint16_t, kBatchPels> pels{};
    std::size_t taken = 0;
    std::uint32_t guess = h.h1;
    // The walk ahead goes no further than a few batches' worth of pels: beyond that its guesses
    // are worth little, and the known pels it passes over cost time at every batch.
    const std::size_t end = std::min(width, from + kLookaheadPels);
    for (std::size_t i = from; i < end && taken < kBatchPels;) {
        std::uint32_t count = above.empty() ? guess : above[i];
        if (row.known[i] != 0) {
            count = row.counts[i];
        } else {
            pels[taken++] = static_cast<std::uint16_t>(i);
        }
        guess = count;
        if (rule.fills(h, count)) {
            i += 1 + Rule::fillCount(h.h2, i, width);
        } else {
            h.h2 = h.h1;
            h.h1 = count;
            ++i;
        }
    }
    escapeCounts(points.kernel, points.p, points.q, std::span(pels).first(taken), row.counts,
                 points.limits);
    for (std::size_t k = 0; k < taken; ++k) row.known[pels[k]] = 1;
}

}  // namespace

bool walkRow(const RowPoints& points, RowCounts& row, RunHistory& history,
             std::span<std::uint8_t> bytes, const std::atomic<bool>* stop,
             const RowGuesses& guesses) {
    const bool keepValues = guesses.values.size() >= row.counts.size();
    const std::span<const std::uint32_t> above = guesses.above.size() >= row.counts.size()
                                                     ? guesses.above
                                                     : std::span<const std::uint32_t>{};
    const std::size_t width = row.counts.size();
    const Rule rule{points.limits.passes()};
    RunHistory h = history;
    for (std::size_t i = 0; i < width;) {
        if (row.known[i] == 0) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
            computeBatch(points, row, rule, h, i, above);
        }
        const std::uint32_t count = row.counts[i];
        if (!bytes.empty()) bytes[i] = static_cast<std::uint8_t>(count);
        if (keepValues) guesses.values[i] = count;
        h.h0 = count;
        if (rule.fills(h, count)) {
            const std::size_t filled = Rule::fillCount(h.h2, i, width);
            if (keepValues)
                std::fill_n(guesses.values.begin() + static_cast<std::ptrdiff_t>(i + 1), filled,
                            h.h2);
            if (!bytes.empty()) {
                std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(i + 1), filled,
                            static_cast<std::uint8_t>(h.h2));
            }
            i += 1 + filled;
        } else {
            h.h2 = h.h1;
            h.h1 = count;
            ++i;
        }
    }
    history = h;
    return true;
}

}  // namespace talven
