#include "mandel/escape_count.h"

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

void scalarCounts(std::span<const std::int64_t> rowP, std::int64_t q,
                  std::span<const std::uint16_t> pels, std::span<std::uint16_t> counts,
                  const EscapeLimits& limits) {
    for (const std::uint16_t pel : pels) counts[pel] = escapeCount(rowP[pel], q, limits);
}

#if TALVEN_HAVE_AVX512_KERNEL

// The AVX-512 kernel keeps eight points in the lanes and refills a lane as soon as its point is
// done. It takes a shortcut that is exact only while the numbers stay small: at the start of a
// pass every |x| and |y| is below 128 and |P| and |Q| below 16384, so no sum can carry out of
// the integer word, no product or square exceeds 48 bits before the squares of the new z, and
// the wrap-around corrections of the general case are not needed. A lane whose new |x| or |y|
// reaches 128 without escaping leaves the registers and finishes in the plain loop, from where
// it stands; a point whose P or Q is too large never enters them.
constexpr std::int64_t kLaneLimit = std::int64_t{128} << 32;
constexpr std::int64_t kPointLimit = std::int64_t{16384} << 32;
constexpr int kLanes = 8;

#define TALVEN_AVX512 __attribute__((target("avx512f"), always_inline)) inline

// The words of a magnitude the products need: the integer and fraction high words as one
// 32-bit number, and the fraction's low word. The spec'd product of magnitudes a and b then
// is A·B + ((A·Lb + 7FFFh) >> 16) + ((La·B + 7FFFh) >> 16): A·Lb holds I·Lb shifted up by 16
// and H·Lb, so adding 7FFFh and shifting rounds H·Lb exactly as the word-wise product does.
TALVEN_AVX512 __m512i highPart(__m512i a) {
    return _mm512_srli_epi64(a, 16);
}
TALVEN_AVX512 __m512i lowWord(__m512i a) {
    return _mm512_and_si512(a, _mm512_set1_epi64(0xFFFF));
}
TALVEN_AVX512 __m512i roundedShift(__m512i product) {
    return _mm512_srli_epi64(_mm512_add_epi64(product, _mm512_set1_epi64(0x7FFF)), 16);
}
TALVEN_AVX512 __m512i squareLanes(__m512i high, __m512i low) {
    const __m512i cross = roundedShift(_mm512_mul_epu32(high, low));
    const __m512i sum =
        _mm512_add_epi64(_mm512_mul_epu32(high, high), _mm512_add_epi64(cross, cross));
    return _mm512_and_si512(sum, _mm512_set1_epi64(static_cast<std::int64_t>(kMagnitudeMask)));
}
// The lanes whose magnitude's integer word, as a signed 16-bit number, exceeds the modulus.
TALVEN_AVX512 __mmask8 overModulus(__m512i magnitude, __m512i modulus) {
    const __m512i word = _mm512_srai_epi64(_mm512_slli_epi64(magnitude, 16), 48);
    return _mm512_cmpgt_epi64_mask(word, modulus);
}

__attribute__((target("avx512f"))) void avx512Counts(std::span<const std::int64_t> rowP,
                                                     std::int64_t q,
                                                     std::span<const std::uint16_t> pels,
                                                     std::span<std::uint16_t> counts,
                                                     const EscapeLimits& limits) {
    const bool smallQ = q > -kPointLimit && q < kPointLimit;
    const std::uint32_t passes = limits.passes();
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i limitPass = _mm512_set1_epi64(passes);
    const __m512i modulus = _mm512_set1_epi64(limits.modulus);
    const __m512i laneLimit = _mm512_set1_epi64(kLaneLimit);
    const __m512i qv = _mm512_set1_epi64(q);

    alignas(64) std::array<std::int64_t, kLanes> loadP{};
    std::array<int, kLanes> lanePel{};
    std::size_t next = 0;
    // The next pel for the lanes, or −1 when none is left; pels the lanes cannot take are
    // counted plainly on the way.
    const auto takePel = [&]() -> int {
        while (next < pels.size()) {
            const std::uint16_t pel = pels[next++];
            const std::int64_t p = rowP[pel];
            if (smallQ && p > -kPointLimit && p < kPointLimit) return pel;
            counts[pel] = escapeCount(p, q, limits);
        }
        return -1;
    };
    __mmask8 live = 0;
    for (int lane = 0; lane < kLanes; ++lane) {
        lanePel[static_cast<std::size_t>(lane)] = takePel();
        if (lanePel[static_cast<std::size_t>(lane)] >= 0) {
            live = static_cast<__mmask8>(live | (1u << lane));
            loadP[static_cast<std::size_t>(lane)] =
                rowP[static_cast<std::size_t>(lanePel[static_cast<std::size_t>(lane)])];
        }
    }
    __m512i p = _mm512_load_si512(loadP.data());
    __m512i x = zero, y = zero, ax = zero, ay = zero, x2 = zero, y2 = zero, pass = zero;

    while (live != 0) {
        pass = _mm512_add_epi64(pass, one);
        const __m512i xn = _mm512_add_epi64(p, _mm512_sub_epi64(x2, y2));
        const __m512i hx = highPart(ax), lx = lowWord(ax), hy = highPart(ay), ly = lowWord(ay);
        __m512i product = _mm512_mul_epu32(hx, hy);
        product = _mm512_add_epi64(product, roundedShift(_mm512_mul_epu32(hx, ly)));
        product = _mm512_add_epi64(product, roundedShift(_mm512_mul_epu32(lx, hy)));
        __m512i twice = _mm512_add_epi64(product, product);
        const __mmask8 negative = _mm512_cmplt_epi64_mask(_mm512_xor_si512(x, y), zero);
        twice = _mm512_mask_sub_epi64(twice, negative, zero, twice);
        x = xn;
        y = _mm512_add_epi64(twice, qv);
        ax = _mm512_abs_epi64(x);
        ay = _mm512_abs_epi64(y);
        x2 = squareLanes(highPart(ax), lowWord(ax));
        y2 = squareLanes(highPart(ay), lowWord(ay));
        const __m512i sum = _mm512_and_si512(
            _mm512_add_epi64(x2, y2), _mm512_set1_epi64(static_cast<std::int64_t>(kMagnitudeMask)));
        const __mmask8 escaped = static_cast<__mmask8>(
            overModulus(x2, modulus) | overModulus(y2, modulus) | overModulus(sum, modulus));
        const __mmask8 atLimit = _mm512_cmpeq_epi64_mask(pass, limitPass);
        const __mmask8 large = _mm512_cmpge_epi64_mask(_mm512_or_si512(ax, ay), laneLimit);
        const auto done = static_cast<__mmask8>((escaped | atLimit | large) & live);
        if (done == 0) continue;

        alignas(64) std::array<std::int64_t, kLanes> sx{}, sy{}, sx2{}, sy2{}, spass{};
        _mm512_store_si512(sx.data(), x);
        _mm512_store_si512(sy.data(), y);
        _mm512_store_si512(sx2.data(), x2);
        _mm512_store_si512(sy2.data(), y2);
        _mm512_store_si512(spass.data(), pass);
        for (int lane = 0; lane < kLanes; ++lane) {
            if (((done >> lane) & 1u) == 0) continue;
            const auto l = static_cast<std::size_t>(lane);
            const auto pel = static_cast<std::size_t>(lanePel[l]);
            const auto lanePass = static_cast<std::uint32_t>(spass[l]);
            if (((escaped >> lane) & 1u) != 0) {
                counts[pel] = countAtPass(limits, lanePass);
            } else if (((atLimit >> lane) & 1u) != 0) {
                counts[pel] = 0;
            } else {
                const EscapeState s{sx[l], sy[l], static_cast<std::uint64_t>(sx2[l]),
                                    static_cast<std::uint64_t>(sy2[l]), lanePass};
                counts[pel] = continueCount(s, rowP[pel], q, limits);
            }
            lanePel[l] = takePel();
            if (lanePel[l] < 0) {
                live = static_cast<__mmask8>(live & ~(1u << lane));
            } else {
                loadP[l] = rowP[static_cast<std::size_t>(lanePel[l])];
            }
        }
        const __m512i fresh = _mm512_load_si512(loadP.data());
        p = _mm512_mask_mov_epi64(p, done, fresh);
        x = _mm512_mask_mov_epi64(x, done, zero);
        y = _mm512_mask_mov_epi64(y, done, zero);
        ax = _mm512_mask_mov_epi64(ax, done, zero);
        ay = _mm512_mask_mov_epi64(ay, done, zero);
        x2 = _mm512_mask_mov_epi64(x2, done, zero);
        y2 = _mm512_mask_mov_epi64(y2, done, zero);
        pass = _mm512_mask_mov_epi64(pass, done, zero);
    }
}

#undef TALVEN_AVX512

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
            return __builtin_cpu_supports("avx512f") != 0;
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
#endif
    scalarCounts(rowP, q, pels, counts, limits);
}

}  // namespace talven
