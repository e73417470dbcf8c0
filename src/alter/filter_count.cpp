// CONTRAST, SMOOTH, BLUR, WASH and UNSTEP: the weighted count of every pel's 3 × 3 window,
// the number of set pels among its eight neighbours plus 3 when the pel itself is set (0 to
// 11), decides the new pel.
//
// The window buffer keeps copies of the three rows the filter looks at (the row above, the
// current row and the row below) in three padded slots at the start of ioBuffer; each row the
// slots move up one place (by turning their roles round) and the row below is copied into the
// freed one. Since the range is changed top row first, the copies are what keep the filter on
// the unchanged picture. At the start the window holds the row above the range, or black when
// the range begins at the page's top row, and the range's top row; the range's last row is
// computed with the row just below the range. The pels left and right of the range's W bytes
// are taken from the page, and as black beyond the page's edges.
//
// The counts are made 64 pels at a time with bit-parallel adders: four words hold the four
// bits of the eight neighbours' count for 64 pels, and each filter's rule is a boolean
// function of those bits and the pel itself.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "alter/filter_rows.h"
#include "alter/filters.h"
#include "core/system.h"

namespace talven {

namespace {

using filter::Pels;

enum class CountMode : int { Contrast = 0, Smooth = 1, Blur = 2, Wash = 3, Unstep = 4 };

// The pels 0, 2, 4, 6 of every byte.
constexpr std::uint64_t kEvenPels = 0xAAAAAAAAAAAAAAAAull;

// The number of set neighbours of 64 pels, 0 to 8, one bit plane per binary digit.
struct Count {
    std::uint64_t n0 = 0;
    std::uint64_t n1 = 0;
    std::uint64_t n2 = 0;
    std::uint64_t n3 = 0;
};

struct Sum2 {
    std::uint64_t sum = 0;
    std::uint64_t carry = 0;
};

inline Sum2 fullAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t ab = a ^ b;
    return {ab ^ c, (a & b) | (c & ab)};
}

inline Count neighbours(const Pels& above, const Pels& row, const Pels& below) {
    const Sum2 a = fullAdd(above.left, above.centre, above.right);
    const Sum2 b = fullAdd(below.left, below.centre, below.right);
    const Sum2 c{row.left ^ row.right, row.left & row.right};
    const Sum2 ones = fullAdd(a.sum, b.sum, c.sum);
    const Sum2 twos = fullAdd(a.carry, b.carry, c.carry);
    Count n;
    n.n0 = ones.sum;
    n.n1 = twos.sum ^ ones.carry;
    const std::uint64_t fourFromTwos = twos.sum & ones.carry;
    n.n2 = twos.carry ^ fourFromTwos;
    n.n3 = twos.carry & fourFromTwos;
    return n;
}

// The new pels of one word. The count c is n + 3 for a set pel and n for a clear one, so
// every rule splits into one condition on n for each value of the pel.
template <CountMode Mode>
inline std::uint64_t decide(const Count& n, std::uint64_t pel) {
    const std::uint64_t atLeast3 = n.n3 | n.n2 | (n.n1 & n.n0);
    if constexpr (Mode == CountMode::Contrast) {
        // c ≥ 6: a set pel with n ≥ 3, a clear one with n ≥ 6.
        const std::uint64_t atLeast6 = n.n3 | (n.n2 & n.n1);
        return (pel & atLeast3) | (~pel & atLeast6);
    } else if constexpr (Mode == CountMode::Wash) {
        // c ≤ 3 clears, c ≥ 8 sets; between them a set pel stays when c ≥ 6 and a clear one
        // is set when c = 7: a set pel with n ≥ 3, a clear one with n ≥ 7.
        const std::uint64_t atLeast7 = n.n3 | (n.n2 & n.n1 & n.n0);
        return (pel & atLeast3) | (~pel & atLeast7);
    } else if constexpr (Mode == CountMode::Smooth) {
        // c ≤ 2 clears, c ≥ 9 sets, c = 3 … 5 sets the even pels and c = 6 … 8 the odd ones.
        // A clear pel (c = n): n 3 … 5 even, 6 … 8 odd. A set pel (c = n + 3): n 0 … 2 even,
        // 3 … 5 odd, 6 … 8 set.
        const std::uint64_t atLeast6 = n.n3 | (n.n2 & n.n1);
        const std::uint64_t from3to5 = atLeast3 & ~atLeast6;
        const std::uint64_t below3 = ~atLeast3;
        const std::uint64_t clearPel = (from3to5 & kEvenPels) | (atLeast6 & ~kEvenPels);
        const std::uint64_t setPel = (below3 & kEvenPels) | (from3to5 & ~kEvenPels) | atLeast6;
        return (~pel & clearPel) | (pel & setPel);
    } else {
        static_assert(Mode == CountMode::Unstep);
        // c = 5 sets, c = 6 clears, other counts keep the pel: a clear pel is set when n = 5;
        // a set pel is set when n = 2 and cleared when n = 3, so it stays unless n = 3.
        const std::uint64_t is5 = n.n2 & ~n.n1 & n.n0;
        const std::uint64_t is3 = ~n.n2 & n.n1 & n.n0;
        return (~pel & is5) | (pel & ~is3);
    }
}

struct Window {
    std::uint8_t* above = nullptr;
    std::uint8_t* row = nullptr;
    std::uint8_t* below = nullptr;
};

// The three slots of the window buffer, or none when ioBuffer is too small for the range
// (it holds three slots of the widest range many times over once start-up has taken the
// work area).
std::span<std::uint8_t> windowBuffer(System& system, int width) {
    const std::span<std::uint8_t> io = system.start.ioBuffer;
    const auto need = 3 * static_cast<std::size_t>(filter::slotBytes(width));
    if (width <= 0 || io.size() < need) return {};
    return io.first(need);
}

Window windowAt(std::span<std::uint8_t> buffer, int width, int step) {
    const std::ptrdiff_t stride = filter::slotBytes(width);
    auto slot = [&](int k) { return buffer.data() + stride * ((step + k) % 3); };
    return {slot(0), slot(1), slot(2)};
}

template <CountMode Mode>
void filterRow(const Window& w, std::uint8_t* dest, int width) {
    const int words = filter::wordsOf(width);
    for (int k = 0; k < words; ++k) {
        const Pels row = filter::pelsAt(w.row, k);
        const Count n = neighbours(filter::pelsAt(w.above, k), row, filter::pelsAt(w.below, k));
        filter::storeRowWord(dest, k, decide<Mode>(n, row.centre), width);
    }
}

// BLUR: the counts are added up along the row from its left end; each time the sum reaches 6
// the pel is set and 11 is taken off the sum, which thus stays between −5 and 5. Put another
// way, u = sum + 5 runs from 5 through the counts modulo 11 and a pel is set where adding its
// count carries u past 10 (a count is at most 11, so it carries at most once). That lets
// eight pels go at once: their counts, one to a byte, are summed up byte by byte with one
// multiplication (at most 88 a byte), and a pel is set where (u + partial sum) / 11 steps up.

// The eight pels of a byte spread over the eight bytes of a word, pel 0 in the lowest byte, as
// 0 or 1.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
    std::array<std::uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        for (int k = 0; k < 8; ++k) {
            if ((b >> (7 - k)) & 1) t[static_cast<std::size_t>(b)] |= std::uint64_t{1} << (8 * k);
        }
    }
    return t;
}();

// y mod 11 for y = u + a group's sum, 0 … 98.
constexpr std::array<std::uint8_t, 99> kModEleven = [] {
    std::array<std::uint8_t, 99> t{};
    for (int y = 0; y < 99; ++y) t[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(y % 11);
    return t;
}();

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
constexpr std::uint64_t kQuotientBits = 0x001F001F001F001Full;
// Gathers eight bytes of 0 or 1 into one byte, the lowest byte's into the top bit.
constexpr std::uint64_t kGather = 0x8040201008040201ull;

// y / 11 of each byte (y ≤ 98), two bytes at a time in 16-bit lanes: y × 187 / 2048.
inline std::uint64_t elevenths(std::uint64_t y) {
    const std::uint64_t even = (((y & kLowBytes) * 187) >> 11) & kQuotientBits;
    const std::uint64_t odd = ((((y >> 8) & kLowBytes) * 187) >> 11) & kQuotientBits;
    return even | (odd << 8);
}

void blurRow(const Window& w, std::uint8_t* dest, int width) {
    const int words = filter::wordsOf(width);
    std::uint64_t u = 5;  // the running sum + 5, 0 … 10; the sum starts at 0 on every row
    for (int k = 0; k < words; ++k) {
        const Pels row = filter::pelsAt(w.row, k);
        const Count n = neighbours(filter::pelsAt(w.above, k), row, filter::pelsAt(w.below, k));
        std::uint64_t out = 0;
        for (int group = 0; group < 8; ++group) {
            const int shift = 56 - 8 * group;
            auto spread = [shift](std::uint64_t plane) {
                return kSpread[static_cast<std::size_t>((plane >> shift) & 0xFF)];
            };
            // The counts c = n + 3 × pel of the group's eight pels, one to a byte, and their
            // partial sums with u added.
            const std::uint64_t counts = spread(n.n0) + (spread(n.n1) << 1) + (spread(n.n2) << 2) +
                                         (spread(n.n3) << 3) + spread(row.centre) * 3;
            const std::uint64_t partial = counts * kEveryByte;
            const std::uint64_t sums = partial + u * kEveryByte;
            // Where (u + partial sum) / 11 steps up by one from the pel before.
            const std::uint64_t q = elevenths(sums);
            const std::uint64_t steps = q - (q << 8);
            out = (out << 8) | ((steps * kGather) >> 56);
            // Only this carries on to the next group.
            u = kModEleven[static_cast<std::size_t>(u + (partial >> 56))];
        }
        filter::storeRowWord(dest, k, out, width);
    }
}

void prepareWindow(AlterRun& run) {
    const std::span<std::uint8_t> buffer = windowBuffer(run.system, run.width);
    const int rowBytes = run.system.page.rowBytes();
    if (!buffer.empty()) {
        const Window w = windowAt(buffer, run.width, 0);
        if (run.top > 0) {
            run.placeSource(run.top - 1, run.left);
            filter::copyRow(w.above, run.sourceBytes(), run.left, run.width, rowBytes,
                            filter::PageEdge::Black);
        } else {
            filter::clearRow(w.above, run.width);
        }
        run.placeSource(run.top, run.left);
        filter::copyRow(w.row, run.sourceBytes(), run.left, run.width, rowBytes,
                        filter::PageEdge::Black);
    }
    // From here on the source is the row below the destination row.
    run.placeSource(run.top + 1, run.left);
}

void countRow(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width, int remaining) {
    const std::span<std::uint8_t> buffer = windowBuffer(run.system, width);
    if (buffer.empty()) return;
    const Window w = windowAt(buffer, width, run.loopCount - remaining);
    if (run.absoluteRow + 1 < run.system.page.pageRows) {
        filter::copyRow(w.below, source, run.left, width, run.system.page.rowBytes(),
                        filter::PageEdge::Black);
    } else {
        filter::clearRow(w.below, width);
    }
    switch (static_cast<CountMode>(run.neighbourhoodMode)) {
        case CountMode::Contrast:
            filterRow<CountMode::Contrast>(w, dest, width);
            break;
        case CountMode::Smooth:
            filterRow<CountMode::Smooth>(w, dest, width);
            break;
        case CountMode::Blur:
            blurRow(w, dest, width);
            break;
        case CountMode::Wash:
            filterRow<CountMode::Wash>(w, dest, width);
            break;
        case CountMode::Unstep:
            filterRow<CountMode::Unstep>(w, dest, width);
            break;
    }
}

void sourceDown(AlterRun& run) {
    run.sourceDown();
}

template <CountMode Mode>
void setMode(AlterRun& run) {
    run.neighbourhoodMode = static_cast<int>(Mode);
}

template <CountMode Mode>
constexpr AlterOp countOp() {
    AlterOp op;
    op.prepareSource = prepareWindow;
    op.setup = setMode<Mode>;
    op.transformRow = countRow;
    op.stepSource = sourceDown;
    return op;
}

constexpr AlterOp kContrastOp = countOp<CountMode::Contrast>();
constexpr AlterOp kSmoothOp = countOp<CountMode::Smooth>();
constexpr AlterOp kBlurOp = countOp<CountMode::Blur>();
constexpr AlterOp kWashOp = countOp<CountMode::Wash>();
constexpr AlterOp kUnstepOp = countOp<CountMode::Unstep>();

}  // namespace

const AlterOp& filter::weightedCountOp(NeighbourhoodFilter which) {
    switch (which) {
        case NeighbourhoodFilter::Smooth:
            return kSmoothOp;
        case NeighbourhoodFilter::Blur:
            return kBlurOp;
        case NeighbourhoodFilter::Wash:
            return kWashOp;
        case NeighbourhoodFilter::Unstep:
            return kUnstepOp;
        default:
            return kContrastOp;
    }
}

}  // namespace talven
