// The pel kernels of the view reductions: the portable one and, on x86-64, the SSSE3 and AVX2
// ones, each compiled for its instruction set by a target attribute on its own functions (the
// file as a whole is built for the baseline processor), and chosen at run time by what the
// processor reports. Every kernel gives the same bytes; tests/display/pel_kernels_test.cpp
// checks them against a plain model.

#include "display/pel_kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace talven {

namespace {

// Pels 0, 2, 4 and 6 of a byte (bits 7, 5, 3, 1) as a four-bit value.
constexpr std::array<std::uint8_t, 256> kEvenPels = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        table[v] = static_cast<std::uint8_t>(((v >> 4) & 8) | ((v >> 3) & 4) | ((v >> 2) & 2) |
                                             ((v >> 1) & 1));
    }
    return table;
}();

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::uint64_t load64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint8_t halveByte(std::uint8_t first, std::uint8_t second) {
    return static_cast<std::uint8_t>((kEvenPels[first] << 4) | kEvenPels[second]);
}

// A run of lines to reduce: line k takes its input from in + k × inStride and writes `count`
// bytes at out + k × outStride.
struct LineRun {
    const std::uint8_t* in;
    std::size_t inStride;
    std::uint8_t* out;
    std::size_t outStride;
    std::size_t count;
    std::size_t lines;
};

// The portable kernels. Eight input bytes at a time as a little-endian word: byte k is bits 8k
// to 8k + 7, its pel 0 the top one.
void halvePortable(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    std::size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 4 <= count; i += 4) {
            std::uint64_t x = load64(in + 2 * i);
            // The even pels (bits 7, 5, 3, 1) into the low nibble of each byte, in order.
            x = (x >> 1) & 0x5555555555555555u;
            x = (x | (x >> 1)) & 0x3333333333333333u;
            x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0Fu;
            // The nibble of the first byte of each pair on top of the second's.
            x = ((x << 4) | (x >> 8)) & 0x00FF00FF00FF00FFu;
            x = (x | (x >> 8)) & 0x0000FFFF0000FFFFu;
            const auto four = static_cast<std::uint32_t>(x | (x >> 16));
            std::memcpy(out + i, &four, sizeof four);
        }
    }
    for (; i < count; ++i) out[i] = halveByte(in[2 * i], in[2 * i + 1]);
}

void quarterPortable(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    std::size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 2 <= count; i += 2) {
            std::uint64_t x = load64(in + 4 * i);
            // Pel 0 of each byte to bit 1, pel 4 to bit 0.
            x = (x >> 3) & 0x1111111111111111u;
            x = (x | (x >> 3)) & 0x0303030303030303u;
            // The four two-bit values of a 32-bit half gathered into its top byte, the first
            // byte's on top; no two partial products overlap, so nothing carries.
            x *= 0x40100401u;
            out[i] = static_cast<std::uint8_t>(x >> 24);
            out[i + 1] = static_cast<std::uint8_t>(x >> 56);
        }
    }
    for (; i < count; ++i) {
        out[i] =
            halveByte(halveByte(in[4 * i], in[4 * i + 1]), halveByte(in[4 * i + 2], in[4 * i + 3]));
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALVEN_REDUCE_X86 1

// The vector kernels work on whole blocks of 16 (SSSE3) or 32 (AVX2) output bytes; a line that
// is not a whole number of blocks ends with one more block laid over the end of the last,
// which writes a few bytes twice, with the same values.

bool haveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3") != 0;
    return have;
}
bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") != 0;
    return have;
}

// SSSE3: a nibble table (pshufb) picks the kept pels of each byte and multiply-adds
// (pmaddubsw, pmaddwd) put the bytes of a group side by side.

// The kept pels of each of 16 bytes, from the tables for the high and the low nibble.
__attribute__((target("ssse3"))) inline __m128i keptPels(const std::uint8_t* bytes, __m128i high,
                                                         __m128i low) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return _mm_or_si128(_mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)),
                        _mm_shuffle_epi8(low, _mm_and_si128(x, nibble)));
}

__attribute__((target("ssse3"))) void halveBlocksSsse3(const std::uint8_t* in, std::uint8_t* out,
                                                       std::size_t blocks) {
    // Pels 0 and 2 of a nibble (bits 3 and 1) as two bits, for the high and the low nibble.
    const __m128i high = _mm_setr_epi8(0, 0, 4, 4, 0, 0, 4, 4, 8, 8, 12, 12, 8, 8, 12, 12);
    const __m128i low = _mm_setr_epi8(0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3);
    const __m128i pairs = _mm_set1_epi16(0x0110);  // first byte × 16 + second byte
    for (std::size_t b = 0; b < blocks; ++b, in += 32, out += 16) {
        const __m128i first = _mm_maddubs_epi16(keptPels(in, high, low), pairs);
        const __m128i second = _mm_maddubs_epi16(keptPels(in + 16, high, low), pairs);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
    }
}

// Four kept pel pairs of each 4 bytes as one value in a 32-bit lane, the first on top.
__attribute__((target("ssse3"))) inline __m128i quarterGroup(__m128i kept, __m128i pairs,
                                                             __m128i quads) {
    return _mm_madd_epi16(_mm_maddubs_epi16(kept, pairs), quads);
}

__attribute__((target("ssse3"))) void quarterBlocksSsse3(const std::uint8_t* in, std::uint8_t* out,
                                                         std::size_t blocks) {
    // Pel 0 of the high nibble to bit 1, pel 0 of the low nibble (the byte's pel 4) to bit 0.
    const __m128i high = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2);
    const __m128i low = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i pairs = _mm_set1_epi16(0x0104);      // first byte × 4 + second byte
    const __m128i quads = _mm_set1_epi32(0x00010010);  // first pair × 16 + second pair
    for (std::size_t b = 0; b < blocks; ++b, in += 64, out += 16) {
        const __m128i first =
            _mm_packs_epi32(quarterGroup(keptPels(in, high, low), pairs, quads),
                            quarterGroup(keptPels(in + 16, high, low), pairs, quads));
        const __m128i second =
            _mm_packs_epi32(quarterGroup(keptPels(in + 32, high, low), pairs, quads),
                            quarterGroup(keptPels(in + 48, high, low), pairs, quads));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
    }
}

// AVX2: the kept pels are masked in place and the bytes of a group added up with shifts by
// multiply-adds, so that their bits interleave without overlapping; one nibble table lookup
// per output byte then puts the eight bits in pel order.

// A pshufb table (both 128-bit halves alike) that moves bit k of a nibble to bit to[k].
using BitPlaces = std::array<std::uint8_t, 32>;
constexpr BitPlaces bitPlaces(std::array<int, 4> to) {
    BitPlaces table{};
    for (unsigned n = 0; n < 32; ++n) {
        for (unsigned k = 0; k < 4; ++k) {
            if (((n % 16) >> k & 1) != 0) table[n] |= static_cast<std::uint8_t>(1u << to[k]);
        }
    }
    return table;
}
// Halving a pair of bytes A, B (bit k of A written A.k; A.7 is the leftmost pel): A & AAh +
// 2 × (B & AAh), shifted down by one, holds A.1 B.1 A.3 B.3 A.5 B.5 A.7 B.7 from bit 0.
constexpr BitPlaces kHalveLow = bitPlaces({4, 0, 5, 1});
constexpr BitPlaces kHalveHigh = bitPlaces({6, 2, 7, 3});
// Quarter: A & 88h + 2 × (B & 88h) + 4 × (C & 88h) + 8 × (D & 88h), shifted down by three,
// holds A.3 B.3 C.3 D.3 A.7 B.7 C.7 D.7 from bit 0.
constexpr BitPlaces kQuarterLow = bitPlaces({6, 4, 2, 0});
constexpr BitPlaces kQuarterHigh = bitPlaces({7, 5, 3, 1});

__attribute__((target("avx2"))) inline __m256i load256(const void* bytes) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}
__attribute__((target("avx2"))) inline void store256(std::uint8_t* bytes, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), value);
}

// The bits of each byte put in pel order by the tables for its low and high nibble.
__attribute__((target("avx2"))) inline __m256i placeBits(__m256i x, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_or_si256(
        _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
        _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}

// The rows of a run are far apart (a page row or more); the next but one is fetched into the
// cache while this one is reduced.
constexpr std::size_t kPrefetchLines = 2;
constexpr std::size_t kCacheLineBytes = 64;

inline void prefetchBytes(const std::uint8_t* at, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += kCacheLineBytes) __builtin_prefetch(at + i);
}

// 32 output bytes of the half reduction from 64 input bytes.
struct HalveAvx2 {
    __m256i evenPels;
    __m256i pairs;
    __m256i low;
    __m256i high;
};

__attribute__((target("avx2"))) inline __m256i halveBlock(const HalveAvx2& k,
                                                          const std::uint8_t* in) {
    const __m256i first = _mm256_maddubs_epi16(_mm256_and_si256(load256(in), k.evenPels), k.pairs);
    const __m256i second =
        _mm256_maddubs_epi16(_mm256_and_si256(load256(in + 32), k.evenPels), k.pairs);
    // Packing works on the 128-bit halves; the permute puts the quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_srli_epi16(first, 1), _mm256_srli_epi16(second, 1)), 0xD8);
    return placeBits(packed, k.low, k.high);
}

__attribute__((target("avx2"))) void halveLinesAvx2(const LineRun& run) {
    const HalveAvx2 k{
        .evenPels = _mm256_set1_epi8(static_cast<char>(0xAA)),
        .pairs = _mm256_set1_epi16(0x0201),  // first byte + 2 × second byte
        .low = load256(kHalveLow.data()),
        .high = load256(kHalveHigh.data()),
    };
    const std::size_t n = run.count;
    const std::uint8_t* in = run.in;
    std::uint8_t* out = run.out;
    for (std::size_t l = 0; l < run.lines; ++l, in += run.inStride, out += run.outStride) {
        if (l + kPrefetchLines < run.lines)
            prefetchBytes(in + kPrefetchLines * run.inStride, 2 * n);
        for (std::size_t i = 0; i + 32 <= n; i += 32) store256(out + i, halveBlock(k, in + 2 * i));
        if (n % 32 != 0) store256(out + n - 32, halveBlock(k, in + 2 * (n - 32)));
    }
}

// 32 output bytes of the quarter reduction from 128 input bytes.
struct QuarterAvx2 {
    __m256i keptPels;
    __m256i pairs;
    __m256i quads;
    __m256i order;
    __m256i low;
    __m256i high;
};

// Eight output bytes, one in each 32-bit lane, shifted up by three.
__attribute__((target("avx2"))) inline __m256i quarterGroups(const QuarterAvx2& k,
                                                             const std::uint8_t* in) {
    return _mm256_madd_epi16(
        _mm256_maddubs_epi16(_mm256_and_si256(load256(in), k.keptPels), k.pairs), k.quads);
}

__attribute__((target("avx2"))) inline __m256i quarterBlock(const QuarterAvx2& k,
                                                            const std::uint8_t* in) {
    const __m256i first =
        _mm256_srli_epi16(_mm256_packs_epi32(quarterGroups(k, in), quarterGroups(k, in + 32)), 3);
    const __m256i second = _mm256_srli_epi16(
        _mm256_packs_epi32(quarterGroups(k, in + 64), quarterGroups(k, in + 96)), 3);
    // Packing works on the 128-bit halves; the permute puts the 32-bit groups back in order.
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), k.order);
    return placeBits(packed, k.low, k.high);
}

__attribute__((target("avx2"))) void quarterLinesAvx2(const LineRun& run) {
    const QuarterAvx2 k{
        .keptPels = _mm256_set1_epi8(static_cast<char>(0x88)),
        .pairs = _mm256_set1_epi16(0x0201),      // first byte + 2 × second byte
        .quads = _mm256_set1_epi32(0x00040001),  // first pair + 4 × second pair
        .order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7),
        .low = load256(kQuarterLow.data()),
        .high = load256(kQuarterHigh.data()),
    };
    const std::size_t n = run.count;
    const std::uint8_t* in = run.in;
    std::uint8_t* out = run.out;
    for (std::size_t l = 0; l < run.lines; ++l, in += run.inStride, out += run.outStride) {
        if (l + kPrefetchLines < run.lines)
            prefetchBytes(in + kPrefetchLines * run.inStride, 4 * n);
        for (std::size_t i = 0; i + 32 <= n; i += 32)
            store256(out + i, quarterBlock(k, in + 4 * i));
        if (n % 32 != 0) store256(out + n - 32, quarterBlock(k, in + 4 * (n - 32)));
    }
}

// `count` output bytes in blocks of `Block` from `BlockKernel`, the last block laid over the
// end; the input takes `Ratio` bytes per output byte.
template <std::size_t Block, std::size_t Ratio, typename BlockKernel>
void inBlocks(BlockKernel kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    kernel(in, out, count / Block);
    if (count % Block != 0) kernel(in + Ratio * (count - Block), out + count - Block, 1);
}
#endif

}  // namespace

bool pelKernelAvailable(PelKernel kernel) {
    switch (kernel) {
        case PelKernel::Portable:
            return true;
#ifdef TALVEN_REDUCE_X86
        case PelKernel::Ssse3:
            return haveSsse3();
        case PelKernel::Avx2:
            return haveAvx2() && haveSsse3();
#endif
        default:
            return false;
    }
}

PelKernel bestPelKernel() {
    static const PelKernel best = pelKernelAvailable(PelKernel::Avx2)    ? PelKernel::Avx2
                                  : pelKernelAvailable(PelKernel::Ssse3) ? PelKernel::Ssse3
                                                                         : PelKernel::Portable;
    return best;
}

void reduceLines(PelKernel kernel, int shift, std::span<const std::uint8_t> in,
                 std::size_t inStride, std::span<std::uint8_t> out, std::size_t outStride,
                 std::size_t count, std::size_t lines) {
    if (shift < 0 || shift > 2 || count == 0) return;
    const std::size_t inBytes = count << shift;
    // Only the lines that lie wholly in both spans.
    auto fitting = [&](std::size_t size, std::size_t stride, std::size_t bytes) {
        if (size < bytes) return std::size_t{0};
        return stride == 0 ? lines : std::min(lines, (size - bytes) / stride + 1);
    };
    lines = std::min(fitting(in.size(), inStride, inBytes), fitting(out.size(), outStride, count));
    const LineRun run{in.data(), inStride, out.data(), outStride, count, lines};
    if (shift == 0) {
        for (std::size_t l = 0; l < lines; ++l) {
            std::memcpy(out.data() + l * outStride, in.data() + l * inStride, count);
        }
        return;
    }
#ifdef TALVEN_REDUCE_X86
    if (kernel == PelKernel::Avx2 && count >= 32 && pelKernelAvailable(kernel)) {
        return shift == 1 ? halveLinesAvx2(run) : quarterLinesAvx2(run);
    }
    if (kernel != PelKernel::Portable && count >= 16 && pelKernelAvailable(PelKernel::Ssse3)) {
        for (std::size_t l = 0; l < lines; ++l) {
            const std::uint8_t* from = run.in + l * inStride;
            std::uint8_t* to = run.out + l * outStride;
            if (shift == 1) {
                inBlocks<16, 2>(halveBlocksSsse3, from, to, count);
            } else {
                inBlocks<16, 4>(quarterBlocksSsse3, from, to, count);
            }
        }
        return;
    }
#else
    static_cast<void>(kernel);  // a host without the vector kernels has only the portable one
#endif
    for (std::size_t l = 0; l < lines; ++l) {
        const std::uint8_t* from = run.in + l * inStride;
        std::uint8_t* to = run.out + l * outStride;
        if (shift == 1) {
            halvePortable(from, to, count);
        } else {
            quarterPortable(from, to, count);
        }
    }
}

}  // namespace talven
