// Redrawing the screen from the page. The page is read through the primary band cursor, one
// page row after another; a run of bytes is never taken past the end of the band it starts in
// (what a wide or reduced window would read beyond it shows as clear pels). Display memory is
// written through one session of the video card for the whole screen, so that the front-end
// never shows a screen drawn half.

#include "display/refresh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "core/system.h"
#include "display/screen_text.h"

namespace talven {

namespace {

constexpr std::uint16_t kBankStride = 8192;
constexpr std::size_t kMaxLineBytes = 160;
constexpr std::size_t kMagnifiedSourceBytes = 20;  // 160 screen bytes, one per page pel
// The AMDEK control byte (port 3DFh) that shows the two-field picture is its mode code; the
// field the processor writes is in its low bits.
constexpr std::uint8_t kAmdekFirstField = kAmdekTwoFieldCode;
constexpr std::uint8_t kAmdekSecondField = 0xCB;
constexpr int kFileNameX = 80;
constexpr int kFileNameAboveFoot = 12;

// Pels 0, 2, 4 and 6 of a byte (bits 7, 5, 3, 1) as a four-bit value.
constexpr std::array<std::uint8_t, 256> kEvenPels = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        table[v] = static_cast<std::uint8_t>(((v >> 4) & 8) | ((v >> 3) & 4) | ((v >> 2) & 2) |
                                             ((v >> 1) & 1));
    }
    return table;
}();

// A byte of the page as eight bytes of the magnified view: FFh for a set pel, 00h for a clear
// one, leftmost pel first.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kMagnifiedPels = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        for (unsigned i = 0; i < 8; ++i) table[v][i] = ((v >> (7 - i)) & 1) != 0 ? 0xFF : 0x00;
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

namespace {

// A position in the page: the primary cursor's band and a byte offset in it.
class PageRows {
public:
    explicit PageRows(PageStore& page) : page_(page), rowBytes_(page.rowBytes()) {}

    void start(std::int16_t band, std::uint16_t offset) {
        page_.primaryBand = band;
        band_ = page_.mapPrimary();
        offset_ = offset;
    }
    // Up to `count` bytes from the position, within the band.
    std::span<const std::uint8_t> take(std::size_t count) const {
        const std::size_t left = kBandBytes - offset_;
        return {band_ + offset_, std::min(count, left)};
    }
    void nextRow() {
        std::uint32_t offset = offset_ + rowBytes_;
        if (offset >= kBandBytes) {
            offset -= kBandBytes;
            band_ = page_.nextPrimary();
        }
        offset_ = offset;
    }
    // How many runs of `bytes` bytes, `stride` bytes apart, start from the position and lie
    // wholly in its band.
    std::size_t linesInBand(std::size_t bytes, std::size_t stride) const {
        const std::size_t left = kBandBytes - offset_;
        if (bytes > left) return 0;
        return (left - bytes) / stride + 1;
    }
    std::uint16_t rowBytes() const { return rowBytes_; }
    void skipRows(int rows) {
        for (int i = 0; i < rows; ++i) nextRow();
    }

private:
    PageStore& page_;
    std::uint16_t rowBytes_;
    std::uint8_t* band_ = nullptr;
    std::uint32_t offset_ = 0;
};

// One refresh: the whole screen goes to display memory in one session of the video card, a
// run of lines at a time straight into display memory where the card allows it (one plane,
// the one-bit modes), a line at a time through writeBlock otherwise (four colour planes).
class Refresh {
public:
    explicit Refresh(System& system)
        : d_(system.display),
          video_(system.machine.video().session()),
          rows_(system.page),
          lineBytes_(std::min<std::size_t>(d_.lineBytes, kMaxLineBytes)),
          reductionShift_(std::min(d_.reduction / 2, 2)) {}

    void normal() {
        if (d_.planesInUse > 1) {
            fourPlanes();
            return;
        }
        // Bank by bank: screen line l × banks + b shows the page rows from (l × banks + b)
        // × rowsPerLine on.
        const int rowsPerLine = 1 + reductionShift_;
        for (std::uint16_t b = 0; b < d_.banks; ++b) {
            rows_.start(d_.viewBand, d_.viewOffset);
            rows_.skipRows(b * rowsPerLine);
            lines(d_.screenSegment, static_cast<std::uint16_t>(b * kBankStride), d_.bankLines,
                  rowsPerLine * d_.banks);
        }
        if (d_.modeCode == kGeniusCode) {
            // The Genius full page goes on below, in its second area.
            lines(kGeniusLowerSegment, 0, kGeniusLowerLines, rowsPerLine);
        }
    }

    // The AMDEK 1280 × 800 picture: the first field takes the even page rows, the second the
    // odd ones, two rows further for every line.
    void twoFields() {
        for (const std::uint8_t field : {kAmdekFirstField, kAmdekSecondField}) {
            video_.out(0x3DF, field);
            video_.out(0x3DD, 0);
            video_.out(0x3DE, 0);
            rows_.start(d_.viewBand, d_.viewOffset);
            if (field == kAmdekSecondField) rows_.nextRow();
            Target target(*this, d_.screenSegment, 0, d_.bankLines);
            for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
                copyLine(target.line(l), rows_.take(lineBytes_));
                target.done(l);
                rows_.skipRows(2);
            }
        }
    }

    // Eight screen lines and eight screen pels for every page pel: a page row is expanded
    // whenever eight screen lines (counted over the banks) have shown the last one.
    void magnified() {
        switch (lineBytes_) {
            case 80:
                return magnifiedBanks<80>();
            case 90:
                return magnifiedBanks<90>();
            case 100:
                return magnifiedBanks<100>();
            default:
                return magnifiedBanks<0>();
        }
    }

private:
    // The magnified view with lines of `Fixed` bytes (`lineBytes_` when 0).
    template <std::size_t Fixed>
    void magnifiedBanks() {
        const std::size_t n = Fixed != 0 ? Fixed : lineBytes_;
        std::array<std::uint8_t, kMagnifiedSourceBytes * 8> expanded{};
        for (std::uint16_t b = 0; b < d_.banks; ++b) {
            rows_.start(d_.viewBand, d_.viewOffset);
            Target target(*this, d_.screenSegment, static_cast<std::uint16_t>(b * kBankStride),
                          d_.bankLines);
            std::uint8_t* out = target.direct() ? target.line(0).data() : nullptr;
            int counter = 9;
            for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
                if (counter > 7) {
                    counter = 0;
                    const auto source = rows_.take(kMagnifiedSourceBytes);
                    for (std::size_t i = 0; i < source.size(); ++i) {
                        std::memcpy(&expanded[8 * i], kMagnifiedPels[source[i]].data(), 8);
                    }
                    // Past a band's end the pels are clear.
                    std::fill(expanded.begin() + static_cast<std::ptrdiff_t>(8 * source.size()),
                              expanded.end(), std::uint8_t{0});
                    rows_.nextRow();
                }
                if (out != nullptr) {
                    std::memcpy(out, expanded.data(), n);
                    out += n;
                } else {
                    std::memcpy(target.line(l).data(), expanded.data(), n);
                    target.done(l);
                }
                counter += d_.banks;
            }
        }
    }

    // The display memory of `count` lines from `offset` on: written directly when the card
    // has the bulk path for them, else each line is built in `line_` and written on its own.
    class Target {
    public:
        Target(Refresh& refresh, std::uint16_t segment, std::uint16_t offset, std::size_t count)
            : refresh_(refresh), segment_(segment), offset_(offset) {
            if (refresh.lineBytes_ == refresh.d_.lineBytes) {
                direct_ = refresh.video_.directBytes(segment, offset, count * refresh.lineBytes_);
            }
        }
        bool direct() const { return !direct_.empty(); }
        // Lines l to l + n − 1, when written directly.
        std::span<std::uint8_t> lines(std::size_t l, std::size_t n) const {
            return direct_.subspan(l * refresh_.lineBytes_, n * refresh_.lineBytes_);
        }
        std::span<std::uint8_t> line(std::size_t l) const {
            if (!direct_.empty())
                return direct_.subspan(l * refresh_.lineBytes_, refresh_.lineBytes_);
            return std::span(refresh_.line_).first(refresh_.lineBytes_);
        }
        void done(std::size_t l) {
            if (!direct_.empty()) return;
            const auto at = static_cast<std::uint16_t>(offset_ + l * refresh_.d_.lineBytes);
            refresh_.video_.writeBlock(segment_, at, line(l));
        }

    private:
        Refresh& refresh_;
        std::uint16_t segment_;
        std::uint16_t offset_;
        std::span<std::uint8_t> direct_;
    };

    // `count` screen lines from `offset` on, each `rowStep` page rows below the last.
    void lines(std::uint16_t segment, std::uint16_t offset, std::size_t count, int rowStep) {
        Target target(*this, segment, offset, count);
        if (target.direct() && reductionShift_ == 0 && rowStep == 1) {
            // The common case, a straight copy of one page row per screen line; the usual
            // line lengths get a copy of fixed size, which the compiler makes a few moves.
            std::uint8_t* out = target.line(0).data();
            switch (lineBytes_) {
                case 80:
                    return copyRows<80>(out, count);
                case 90:
                    return copyRows<90>(out, count);
                case 100:
                    return copyRows<100>(out, count);
                default:
                    return copyRows<0>(out, count);
            }
        }
        const std::size_t wanted = lineBytes_ << reductionShift_;
        const std::size_t rowStride = static_cast<std::size_t>(rowStep) * rows_.rowBytes();
        for (std::size_t l = 0; l < count;) {
            // The lines whose page bytes lie wholly in the band go to display memory in one
            // run; the line across the band's end on its own.
            const std::size_t run = target.direct() ? rows_.linesInBand(wanted, rowStride) : 0;
            if (run == 0) {
                reducedLine(target.line(l));
                target.done(l);
                rows_.skipRows(rowStep);
                ++l;
                continue;
            }
            const std::size_t n = std::min(run, count - l);
            reduceLines(kernel_, reductionShift_, rows_.take(kBandBytes), rowStride,
                        target.lines(l, n), lineBytes_, lineBytes_, n);
            rows_.skipRows(static_cast<int>(n) * rowStep);
            l += n;
        }
    }

    // `count` lines into `out`, one page row each; `Fixed`, when not 0, is `lineBytes_`.
    template <std::size_t Fixed>
    void copyRows(std::uint8_t* out, std::size_t count) {
        const std::size_t n = Fixed != 0 ? Fixed : lineBytes_;
        for (std::size_t l = 0; l < count; ++l, out += n) {
            const auto source = rows_.take(n);
            if (source.size() == n) {
                std::memcpy(out, source.data(), n);
            } else {
                copyLine({out, n}, source);
            }
            rows_.nextRow();
        }
    }

    // Four colour planes: each screen line shows four page rows, one per plane, selected by
    // the map mask with the latches loaded from the line's first byte; then the rows a
    // reduction leaves out.
    void fourPlanes() {
        const auto line = std::span(line_).first(lineBytes_);
        rows_.start(d_.viewBand, d_.viewOffset);
        video_.outWord(0x3CE, 0xFF08);  // bit mask: every bit from the processor
        for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
            for (std::uint16_t b = 0; b < d_.banks; ++b) {
                const auto offset = static_cast<std::uint16_t>(b * kBankStride + l * d_.lineBytes);
                for (int p = 0; p < 4; ++p) {
                    video_.read(d_.screenSegment, offset);  // loads the latches
                    video_.outWord(0x3C4, static_cast<std::uint16_t>(((1 << p) << 8) | 0x02));
                    reducedLine(line);
                    video_.writeBlock(d_.screenSegment, offset, line);
                    rows_.nextRow();
                }
                video_.outWord(0x3C4, 0x0F02);  // map mask: all planes
                rows_.skipRows(reductionShift_ * 4);
            }
        }
    }

    // One screen line from the current page row. Reduction keeps the first pel of every pair,
    // once (half, from twice the bytes) or twice (a quarter, from four times the bytes).
    void reducedLine(std::span<std::uint8_t> out) {
        const std::size_t wanted = out.size() << reductionShift_;
        auto source = rows_.take(wanted);
        if (source.size() < wanted) {
            // The band ends first: what lies beyond shows as clear pels.
            std::copy(source.begin(), source.end(), wide_.begin());
            std::fill(wide_.begin() + static_cast<std::ptrdiff_t>(source.size()),
                      wide_.begin() + static_cast<std::ptrdiff_t>(wanted), std::uint8_t{0});
            source = std::span(wide_).first(wanted);
        }
        reduceLines(kernel_, reductionShift_, source, wanted, out, out.size(), out.size(), 1);
    }

    static void copyLine(std::span<std::uint8_t> out, std::span<const std::uint8_t> source) {
        std::memcpy(out.data(), source.data(), source.size());
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(source.size()), out.end(),
                  std::uint8_t{0});
    }

    DisplayState& d_;
    platform::VideoCard::Session video_;
    PageRows rows_;
    std::size_t lineBytes_;
    int reductionShift_;
    PelKernel kernel_ = bestPelKernel();
    std::array<std::uint8_t, kMaxLineBytes> line_{};
    std::array<std::uint8_t, kMaxLineBytes * 4> wide_{};
};

void clampWindow(DisplayState& d) {
    if (d.viewBand > d.scrollLimitBand) {
        d.viewBand = d.scrollLimitBand;
        d.viewOffset = d.scrollLimitOffset;
    } else if (d.viewBand == d.scrollLimitBand && d.viewOffset > d.scrollLimitOffset) {
        d.viewOffset = d.scrollLimitOffset;
    }
}

// View mode's N key: the name of the last file opened, near the foot of the screen. The text
// cursor is left where it was, so that a redraw in the middle of a prompt does not move it.
void showFileName(System& system) {
    const DisplayState& d = system.display;
    const auto& name = system.files.lastFileName;
    if (!d.showName || name[0] == 0) return;
    const auto length = static_cast<int>(std::find(name.begin(), name.end(), 0) - name.begin());
    const TextCursor saved = system.text;
    setTextCursor(system, kFileNameX, d.bankLines * d.banks - kFileNameAboveFoot);
    drawChars(system, std::string_view(reinterpret_cast<const char*>(name.data()), name.size()),
              length);
    system.text = saved;
}

}  // namespace

void refreshWindow(System& system) {
    DisplayState& d = system.display;
    if (!d.geometrySet) return;
    if (!d.magnified) clampWindow(d);
    d.pointerDrawn = false;

    {
        Refresh refresh(system);
        if (d.modeCode == kAmdekTwoFieldCode) {
            refresh.twoFields();
        } else if (d.magnified) {
            refresh.magnified();
        } else {
            refresh.normal();
        }
    }
    // The text output goes to the card on its own, after the session has ended.
    if (d.modeCode != kAmdekTwoFieldCode && !d.magnified) showFileName(system);
}

void toggleGrid(System& system) {
    const DisplayState& d = system.display;
    if (!d.geometrySet) return;
    platform::Machine& m = system.machine;
    platform::VideoCard& video = m.video();
    // On the planar modes the graphics controller does the exclusive-or on all four planes:
    // the read loads the latches and the written byte is combined with them.
    const bool planar = d.planeLimit == 4;
    if (planar) {
        m.outWord(0x3CE, 0x1803);  // function select: XOR
        m.outWord(0x3CE, 0xFF08);
    }
    auto flip = [&](std::uint16_t offset, std::uint8_t bits) {
        const std::uint8_t old = video.read(d.screenSegment, offset);
        video.write(d.screenSegment, offset, planar ? bits : static_cast<std::uint8_t>(old ^ bits));
    };

    // Horizontal lines: the last screen line of every 16 (of bank 0), without the pel the
    // vertical lines take.
    const int count = (d.bankLines * d.banks) / 16;
    const int gap = (16 * d.lineBytes) / d.banks - d.lineBytes;
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        offset += gap;
        for (int c = 0; c < d.lineBytes; ++c, ++offset) {
            flip(static_cast<std::uint16_t>(offset), c % 2 == 0 ? 0xFF : 0xFE);
        }
    }
    // Vertical lines: the sixteenth pel of every 16 on every screen line.
    for (int b = 0; b < d.banks; ++b) {
        for (int l = 0; l < d.bankLines; ++l) {
            const int start = b * kBankStride + l * d.lineBytes;
            for (int c = 1; c < d.lineBytes; c += 2)
                flip(static_cast<std::uint16_t>(start + c), 0x01);
        }
    }
    if (planar) m.outWord(0x3CE, 0x0003);
}

}  // namespace talven
