#include "mandel/escape_count.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#define TALVEN_HAVE_AVX512_KERNEL 1
#endif

namespace talven {

namespace {

constexpr std::int64_t kWrap = std::int64_t{1} << 48;
constexpr std::uint64_t kMagnitudeMask = (std::uint64_t{1} << 48) - 1;

std::uint64_t magnitude(std::int64_t packed) {
    return packed < 0 ? 0 - static_cast<std::uint64_t>(packed) : static_cast<std::uint64_t>(packed);
}

// The integer word of a magnitude as the signed 16-bit number the escape test compares.
std::int16_t integerWord(std::uint64_t magnitude) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude >> 32));
}

bool escapes(std::uint64_t x2, std::uint64_t y2, std::int16_t modulus) {
    return integerWord(x2) > modulus || integerWord(y2) > modulus ||
           integerWord((x2 + y2) & kMagnitudeMask) > modulus;
}

// Where an escape-count loop stands after `pass` passes.
struct EscapeState {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint64_t x2 = 0;
    std::uint64_t y2 = 0;
    std::uint32_t pass = 0;
};

std::uint16_t countAtPass(const EscapeLimits& limits, std::uint32_t pass) {
    return static_cast<std::uint16_t>(limits.iter - pass + 1);
}

// Runs the passes after `s` until the point escapes or the limit is reached.
std::uint16_t continueCount(EscapeState s, std::int64_t p, std::int64_t q,
                            const EscapeLimits& limits) {
    const std::uint32_t passes = limits.passes();
    while (s.pass < passes) {
        ++s.pass;
        const std::int64_t t = static_cast<std::int64_t>(s.x2) - static_cast<std::int64_t>(s.y2);
        const std::int64_t x = packedAdd(p, t);
        const std::uint64_t twice =
            (2 * productMagnitude(magnitude(s.x), magnitude(s.y))) & kMagnitudeMask;
        const bool negative = (s.x < 0) != (s.y < 0);
        const std::int64_t y = packedAdd(
            negative ? -static_cast<std::int64_t>(twice) : static_cast<std::int64_t>(twice), q);
        s.x = x;
        s.y = y;
        s.x2 = squareMagnitude(magnitude(x));
        s.y2 = squareMagnitude(magnitude(y));
        if (escapes(s.x2, s.y2, limits.modulus)) return countAtPass(limits, s.pass);
    }
    return 0;
}

// Finishes a count from the z of pass `pass`, whose squares are still to be taken and tested
// (for the vector kernel's lanes that leave its exact range).
[[maybe_unused]] std::uint16_t continueFromZ(std::int64_t x, std::int64_t y, std::uint32_t pass,
                                             std::int64_t p, std::int64_t q,
                                             const EscapeLimits& limits) {
    const EscapeState s{x, y, squareMagnitude(magnitude(x)), squareMagnitude(magnitude(y)), pass};
    if (escapes(s.x2, s.y2, limits.modulus)) return countAtPass(limits, pass);
    if (pass == limits.passes()) return 0;
    return continueCount(s, p, q, limits);
}

void scalarCounts(std::span<const std::int64_t> rowP, std::int64_t q,
                  std::span<const std::uint16_t> pels, std::span<std::uint16_t> counts,
                  const EscapeLimits& limits) {
    for (const std::uint16_t pel : pels) counts[pel] = escapeCount(rowP[pel], q, limits);
}

#if TALVEN_HAVE_AVX512_KERNEL

// GCC 12 at -O2 takes the undefined source operand inside its AVX-512 intrinsics for an
// uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The AVX-512 kernel keeps two groups of eight points in the lanes of its registers and refills
// a lane as soon as its point is done. It takes a shortcut that is exact only while the
// numbers stay small: at the start of a pass every |x| and |y| is below 128 and |P| and |Q|
// below 16384, so no sum can carry out of the integer word and no product or square reaches
// 2^48; the wrap-around corrections of the general case are not needed, and the 52-bit
// multiply-adds (IFMA) give the products exactly. A lane whose new |x| or |y| reaches 128
// without escaping leaves the registers and finishes in the plain loop from where it stands;
// a point whose P or Q is too large never enters them.
//
// The words of a magnitude the products need are its integer and fraction high words as one
// 32-bit number (hi) and its fraction low word (lo). The product of magnitudes a and b as the
// word-wise multiplication gives it is hiA·hiB + ((hiA·loB + 7FFFh) >> 16) + ((loA·hiB +
// 7FFFh) >> 16): hiA·loB holds I·loB shifted up by 16 and H·loB, so adding 7FFFh and shifting
// rounds H·loB exactly as the word-wise product does.
constexpr std::int64_t kLaneLimit = std::int64_t{128} << 32;
constexpr std::int64_t kPointLimit = std::int64_t{16384} << 32;
constexpr int kLanes = 8;
constexpr int kGroups = 2;

#define TALVEN_AVX512 \
    __attribute__((target("avx512f,avx512dq,avx512bw,avx512ifma,bmi2"), always_inline)) inline

// x and y with the words of their magnitudes, x² and y², and P, for eight points.
struct LaneGroup {
    __m512i x, y, hx, lx, hy, ly, x2, y2, p;
    __mmask8 live;
    __mmask32 liveWords;  // the integer words of the live lanes

    void setLive(__mmask8 lanes) {
        live = lanes;
        liveWords = 0;
        for (unsigned l = 0; l < kLanes; ++l) {
            if (((lanes >> l) & 1u) != 0) liveWords |= 1u << (4 * l + 2);
        }
    }
};

// What the lanes of a group are working on: the pel, its P, and the shared pass count when
// the lane began.
struct LaneBook {
    alignas(64) std::array<std::int64_t, kLanes> p;
    std::array<int, kLanes> pel;
    std::array<std::uint32_t, kLanes> start;
};

TALVEN_AVX512 __m512i roundedHigh(__m512i hi, __m512i lo) {
    const __m512i half = _mm512_set1_epi64(0x7FFF);
    return _mm512_srli_epi64(_mm512_madd52lo_epu64(half, hi, lo), 16);
}

TALVEN_AVX512 void splitMagnitude(__m512i v, __m512i& hi, __m512i& lo) {
    const __m512i a = _mm512_abs_epi64(v);
    hi = _mm512_srli_epi64(a, 16);
    lo = _mm512_and_si512(a, _mm512_set1_epi64(0xFFFF));
}

// One pass for a group. `escaped` gets the live lanes' integer words over the modulus (the
// integer word of lane l is its 16-bit word 2, bit 4l + 2 of the mask), `large` the live
// lanes whose new |x| or |y| reached 128.
TALVEN_AVX512 void groupPass(LaneGroup& g, __m512i q, __m512i modulus, __mmask32& escaped,
                             __mmask8& large) {
    const __m512i x = _mm512_add_epi64(g.p, _mm512_sub_epi64(g.x2, g.y2));
    const __m512i cross = _mm512_add_epi64(roundedHigh(g.hx, g.ly), roundedHigh(g.lx, g.hy));
    const __m512i product = _mm512_madd52lo_epu64(cross, g.hx, g.hy);
    const __m512i twice = _mm512_add_epi64(product, product);
    const __mmask8 negative = _mm512_movepi64_mask(_mm512_xor_si512(g.x, g.y));
    g.x = x;
    // Q + 2|x||y|, or Q − 2|x||y| where the signs of x and y differ.
    g.y = _mm512_mask_sub_epi64(_mm512_add_epi64(q, twice), negative, q, twice);
    splitMagnitude(g.x, g.hx, g.lx);
    splitMagnitude(g.y, g.hy, g.ly);
    const __m512i cx = roundedHigh(g.hx, g.lx);
    const __m512i cy = roundedHigh(g.hy, g.ly);
    g.x2 = _mm512_madd52lo_epu64(_mm512_add_epi64(cx, cx), g.hx, g.hx);
    g.y2 = _mm512_madd52lo_epu64(_mm512_add_epi64(cy, cy), g.hy, g.hy);
    // While |x| and |y| stay below 128, x² and y² are below 2^46 and their sum below 2^47, so
    // the sum's integer word is positive and at least either square's: its test alone decides.
    // A lane that reached 128 is settled from its z, where all three tests are made.
    const __m512i sum = _mm512_add_epi64(g.x2, g.y2);
    escaped = _mm512_mask_cmpgt_epi16_mask(g.liveWords, sum, modulus);
    // The high words hold |x| and |y| from bit 16 up.
    large = _mm512_mask_cmpge_epu64_mask(g.live, _mm512_or_si512(g.hx, g.hy),
                                         _mm512_set1_epi64(kLaneLimit >> 16));
}

// Feeds the lanes of a kernel run: the next pel of the list, or −1 when none is left. Pels the
// lanes cannot take are counted plainly on the way.
struct LaneFeed {
    std::span<const std::int64_t> rowP;
    std::int64_t q;
    std::span<const std::uint16_t> pels;
    std::span<std::uint16_t> counts;
    const EscapeLimits& limits;
    bool smallQ;
    std::size_t next = 0;

    int take() {
        while (next < pels.size()) {
            const std::uint16_t pel = pels[next++];
            const std::int64_t p = rowP[pel];
            if (smallQ && p > -kPointLimit && p < kPointLimit) return pel;
            counts[pel] = escapeCount(p, q, limits);
        }
        return -1;
    }
};

// Settles the lanes that escaped, reached the limit or grew too large, and gives each of them
// its next point. Runs about once for every point, lane by lane over the lanes concerned;
// inlined, so that the groups stay in registers.
TALVEN_AVX512 void settleLanes(LaneGroup& g, LaneBook& book, __mmask32 escaped, __mmask8 large,
                               bool atLimit, std::uint32_t pass, LaneFeed& feed) {
    alignas(64) std::array<std::int64_t, kLanes> x{}, y{};
    if (large != 0) {
        _mm512_store_si512(x.data(), g.x);
        _mm512_store_si512(y.data(), g.y);
    }
    unsigned concerned = large;
    concerned |= _pext_u32(escaped, 0x44444444u);  // bit 4l + 2 of the words is lane l
    if (atLimit) concerned |= g.live;
    const EscapeLimits& limits = feed.limits;
    __mmask8 fresh = 0;
    for (; concerned != 0; concerned &= concerned - 1) {
        const auto l = static_cast<std::size_t>(__builtin_ctz(concerned));
        const std::uint32_t lanePass = pass - book.start[l];
        const auto pel = static_cast<std::size_t>(book.pel[l]);
        if (((large >> l) & 1u) != 0) {
            // Too large for the lanes' shortcut: the squares and tests again, then on plainly.
            feed.counts[pel] = continueFromZ(x[l], y[l], lanePass, feed.rowP[pel], feed.q, limits);
        } else if (((escaped >> (4 * l + 2)) & 1u) != 0) {
            feed.counts[pel] = countAtPass(limits, lanePass);
        } else if (lanePass == limits.passes()) {
            feed.counts[pel] = 0;
        } else {
            continue;  // still running
        }
        const int next = feed.take();
        book.pel[l] = next;
        if (next < 0) {
            g.setLive(static_cast<__mmask8>(g.live & ~(1u << l)));
        } else {
            book.start[l] = pass;
            book.p[l] = feed.rowP[static_cast<std::size_t>(next)];
            fresh = static_cast<__mmask8>(fresh | (1u << l));
        }
    }
    const __m512i zero = _mm512_setzero_si512();
    g.p = _mm512_mask_load_epi64(g.p, fresh, book.p.data());
    g.x = _mm512_mask_mov_epi64(g.x, fresh, zero);
    g.y = _mm512_mask_mov_epi64(g.y, fresh, zero);
    g.hx = _mm512_mask_mov_epi64(g.hx, fresh, zero);
    g.lx = _mm512_mask_mov_epi64(g.lx, fresh, zero);
    g.hy = _mm512_mask_mov_epi64(g.hy, fresh, zero);
    g.ly = _mm512_mask_mov_epi64(g.ly, fresh, zero);
    g.x2 = _mm512_mask_mov_epi64(g.x2, fresh, zero);
    g.y2 = _mm512_mask_mov_epi64(g.y2, fresh, zero);
}

// The pass at which the first live lane of the groups reaches the limit.
std::uint32_t nextLimitPass(const std::array<__mmask8, kGroups>& live,
                            const std::array<LaneBook, kGroups>& books, std::uint32_t passes) {
    std::uint32_t next = 0xFFFFFFFFu;
    for (std::size_t k = 0; k < kGroups; ++k) {
        for (std::size_t l = 0; l < kLanes; ++l) {
            if (((live[k] >> l) & 1u) != 0) next = std::min(next, books[k].start[l] + passes);
        }
    }
    return next;
}

// The passes of both groups until a lane of either escapes or grows too large, or the limit
// pass comes; returns the pass reached.
TALVEN_AVX512 std::uint32_t runPasses(LaneGroup& g0, LaneGroup& g1, __m512i q, __m512i modulus,
                                      std::uint32_t pass, std::uint32_t limitPass,
                                      std::array<__mmask32, kGroups>& escaped,
                                      std::array<__mmask8, kGroups>& large) {
    for (;;) {
        ++pass;
        groupPass(g0, q, modulus, escaped[0], large[0]);
        groupPass(g1, q, modulus, escaped[1], large[1]);
        const auto events = static_cast<__mmask32>(escaped[0] | escaped[1] |
                                                   static_cast<__mmask32>(large[0] | large[1]));
        if (events != 0 || pass == limitPass) [[unlikely]]
            return pass;
    }
}

// The passes of one group alone, for when the other has no lane left.
TALVEN_AVX512 std::uint32_t runPasses(LaneGroup& g, __m512i q, __m512i modulus, std::uint32_t pass,
                                      std::uint32_t limitPass, __mmask32& escaped,
                                      __mmask8& large) {
    for (;;) {
        ++pass;
        groupPass(g, q, modulus, escaped, large);
        if ((escaped | large) != 0 || pass == limitPass) [[unlikely]]
            return pass;
    }
}

// Moves the live lanes of `from` into free lanes of `to`, which has room for them all, so that
// the last points of a run take one group's work a pass instead of two.
__attribute__((target("avx512f,avx512dq,avx512bw,avx512ifma,bmi2"))) void mergeGroups(
    LaneGroup& to, LaneBook& toBook, LaneGroup& from, LaneBook& fromBook) {
    constexpr std::size_t kVectors = 9;
    alignas(64) std::array<std::array<std::int64_t, kLanes>, kVectors> a{}, b{};
    __m512i* const toV[kVectors] = {&to.x,  &to.y,  &to.hx, &to.lx, &to.hy,
                                    &to.ly, &to.x2, &to.y2, &to.p};
    __m512i* const fromV[kVectors] = {&from.x,  &from.y,  &from.hx, &from.lx, &from.hy,
                                      &from.ly, &from.x2, &from.y2, &from.p};
    for (std::size_t v = 0; v < kVectors; ++v) {
        _mm512_store_si512(a[v].data(), *toV[v]);
        _mm512_store_si512(b[v].data(), *fromV[v]);
    }
    unsigned live = to.live;
    std::size_t free = 0;
    for (std::size_t l = 0; l < kLanes; ++l) {
        if (((from.live >> l) & 1u) == 0) continue;
        while (((live >> free) & 1u) != 0) ++free;
        for (std::size_t v = 0; v < kVectors; ++v) a[v][free] = b[v][l];
        toBook.pel[free] = fromBook.pel[l];
        toBook.start[free] = fromBook.start[l];
        toBook.p[free] = fromBook.p[l];
        live |= 1u << free;
    }
    for (std::size_t v = 0; v < kVectors; ++v) *toV[v] = _mm512_load_si512(a[v].data());
    to.setLive(static_cast<__mmask8>(live));
    from.setLive(0);
}

__attribute__((target("avx512f,avx512dq,avx512bw,avx512ifma,bmi2"))) void avx512Counts(
    std::span<const std::int64_t> rowP, std::int64_t q, std::span<const std::uint16_t> pels,
    std::span<std::uint16_t> counts, const EscapeLimits& limits) {
    LaneFeed feed{rowP, q, pels, counts, limits, q > -kPointLimit && q < kPointLimit};
    const std::uint32_t passes = limits.passes();
    const __m512i qv = _mm512_set1_epi64(q);
    const __m512i modulus = _mm512_set1_epi16(limits.modulus);
    const __m512i zero = _mm512_setzero_si512();

    std::array<LaneGroup, kGroups> groups{};
    std::array<LaneBook, kGroups> books{};
    for (std::size_t k = 0; k < kGroups; ++k) {
        LaneGroup& g = groups[k];
        LaneBook& book = books[k];
        __mmask8 live = 0;
        for (std::size_t l = 0; l < kLanes; ++l) {
            book.pel[l] = feed.take();
            book.start[l] = 0;
            book.p[l] = 0;
            if (book.pel[l] >= 0) {
                live = static_cast<__mmask8>(live | (1u << l));
                book.p[l] = rowP[static_cast<std::size_t>(book.pel[l])];
            }
        }
        g.setLive(live);
        g.p = _mm512_load_si512(book.p.data());
        g.x = g.y = g.hx = g.lx = g.hy = g.ly = g.x2 = g.y2 = zero;
    }

    // The passes work on copies of the groups that never leave the registers; settling a
    // group goes through its record.
    LaneGroup g0 = groups[0];
    LaneGroup g1 = groups[1];
    std::uint32_t pass = 0;
    std::uint32_t limitPass = nextLimitPass({g0.live, g1.live}, books, passes);
    while ((g0.live | g1.live) != 0) {
        if (g1.live != 0 && feed.next >= pels.size() &&
            __builtin_popcount(g0.live) + __builtin_popcount(g1.live) <= kLanes) {
            groups[0] = g0;
            groups[1] = g1;
            mergeGroups(groups[0], books[0], groups[1], books[1]);
            g0 = groups[0];
            g1 = groups[1];
        }
        std::array<__mmask32, kGroups> escaped{};
        std::array<__mmask8, kGroups> large{};
        bool atLimit = false;
        if (g1.live == 0) {
            pass = runPasses(g0, qv, modulus, pass, limitPass, escaped[0], large[0]);
            atLimit = pass == limitPass;
        } else {
            pass = runPasses(g0, g1, qv, modulus, pass, limitPass, escaped, large);
            atLimit = pass == limitPass;
        }
        if (escaped[0] != 0 || large[0] != 0 || atLimit) {
            settleLanes(g0, books[0], escaped[0], large[0], atLimit, pass, feed);
        }
        if (g1.live != 0 && (escaped[1] != 0 || large[1] != 0 || atLimit)) {
            settleLanes(g1, books[1], escaped[1], large[1], atLimit, pass, feed);
        }
        // Lanes that leave only raise the first limit pass and new lanes reach theirs after
        // every lane already there, so the limit pass is worked out again only when it came.
        if (atLimit) limitPass = nextLimitPass({g0.live, g1.live}, books, passes);
    }
}

#undef TALVEN_AVX512
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

}  // namespace

std::int64_t packedAdd(std::int64_t a, std::int64_t b) {
    // Magnitudes are below 2^48, so the sum is exact; only equal signs can carry out of the
    // integer word, and the carry is dropped by moving the sum 2^48 towards zero.
    std::int64_t sum = a + b;
    if (sum >= kWrap) {
        sum -= kWrap;
    } else if (sum <= -kWrap) {
        sum += kWrap;
    }
    return sum;
}

std::uint64_t productMagnitude(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t highA = a >> 16, lowA = a & 0xFFFF;
    const std::uint64_t highB = b >> 16, lowB = b & 0xFFFF;
    return (highA * highB + ((highA * lowB + 0x7FFF) >> 16) + ((lowA * highB + 0x7FFF) >> 16)) &
           kMagnitudeMask;
}

std::uint64_t squareMagnitude(std::uint64_t a) {
    const std::uint64_t high = a >> 16, low = a & 0xFFFF;
    return (high * high + 2 * ((high * low + 0x7FFF) >> 16)) & kMagnitudeMask;
}

std::uint16_t escapeCount(std::int64_t p, std::int64_t q, const EscapeLimits& limits) {
    return continueCount(EscapeState{}, p, q, limits);
}

bool kernelAvailable(EscapeKernel kernel) {
    switch (kernel) {
        case EscapeKernel::Scalar:
            return true;
        case EscapeKernel::Avx512:
#if TALVEN_HAVE_AVX512_KERNEL
            return __builtin_cpu_supports("avx512f") != 0 &&
                   __builtin_cpu_supports("avx512dq") != 0 &&
                   __builtin_cpu_supports("avx512bw") != 0 &&
                   __builtin_cpu_supports("avx512ifma") != 0 && __builtin_cpu_supports("bmi2") != 0;
#else
            return false;
#endif
    }
    return false;
}

EscapeKernel bestEscapeKernel() {
    return kernelAvailable(EscapeKernel::Avx512) ? EscapeKernel::Avx512 : EscapeKernel::Scalar;
}

void escapeCounts(EscapeKernel kernel, std::span<const std::int64_t> rowP, std::int64_t q,
                  std::span<const std::uint16_t> pels, std::span<std::uint16_t> counts,
                  const EscapeLimits& limits) {
#if TALVEN_HAVE_AVX512_KERNEL
    if (kernel == EscapeKernel::Avx512 && kernelAvailable(kernel)) {
        avx512Counts(rowP, q, pels, counts, limits);
        return;
    }
#else
    static_cast<void>(kernel);  // only the plain loop is built for this processor
#endif
    scalarCounts(rowP, q, pels, counts, limits);
}

}  // namespace talven
