#pragma once
// The run tracer that the vector formats share (DXF, DXB, SLD, GEM Draw): every horizontal run
// of dark pels (clear page bits) in every row of the range becomes one line segment, from the
// run's first pel to its last, in pels counted from the range's left byte. A run ends at the
// first lit pel or at the row's end; it continues across byte boundaries.
//
// The kernel reads a row 64 pels at a time, as one big-endian word, so that the leftmost pel is
// the word's top bit. The bits where a pel differs from the one before it (the word exclusive-
// ored with itself shifted one pel right, the last pel of the word before coming in at the top)
// are the starts and the ends of the runs, taken in pairs. A word of white outside a run, or of
// dark inside one, has none: it costs a load and a compare, and the stretch of that shade after
// it is passed 32 bytes at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace talven {

struct System;

namespace detail {

inline std::uint64_t bigEndianWord(const std::uint8_t* bytes) {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes, sizeof w);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

// Whether the 32 bytes at `bytes` are all `shade` (0 or all ones), in any byte order.
inline bool blockIs(const std::uint8_t* bytes, std::uint64_t shade) {
    std::uint64_t w[4];
    std::memcpy(w, bytes, sizeof w);
    return ((w[0] ^ shade) | (w[1] ^ shade) | (w[2] ^ shade) | (w[3] ^ shade)) == 0;
}

}  // namespace detail

// Calls `onRun(first, last)` for each run of dark pels of `row`, left to right; pel 0 is the
// most significant bit of the first byte.
template <class OnRun>
void traceDarkRuns(std::span<const std::uint8_t> row, OnRun&& onRun) {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    constexpr std::uint64_t kWhite = ~std::uint64_t{0};
    std::uint32_t start = 0;
    bool dark = false;  // the pel before the word in hand is dark: a run is open from `start`
    // The edges come in pairs, a start and the end after it, except for a run that was open
    // when the word began (its end comes first) and one that is still open when it ends.
    auto word = [&](std::uint64_t darkPels, std::uint32_t base) {
        std::uint64_t edges = darkPels ^ (darkPels >> 1 | (dark ? kTop : 0));
        if (dark && edges != 0) {
            const int k = std::countl_zero(edges);
            edges ^= kTop >> k;
            onRun(start, base + static_cast<std::uint32_t>(k) - 1);
        }
        while (edges != 0) {
            const int k = std::countl_zero(edges);
            edges ^= kTop >> k;
            if (edges == 0) {
                start = base + static_cast<std::uint32_t>(k);
                break;
            }
            const int e = std::countl_zero(edges);
            edges ^= kTop >> e;
            onRun(base + static_cast<std::uint32_t>(k), base + static_cast<std::uint32_t>(e) - 1);
        }
        dark = (darkPels & 1) != 0;
    };
    const std::uint8_t* const bytes = row.data();
    const std::size_t size = row.size();
    std::size_t i = 0;
    // Blocks of 32 bytes: passed whole while they are white outside a run or dark inside one,
    // else their four words traced.
    while (i + 32 <= size) {
        const std::uint64_t shade = dark ? 0 : kWhite;
        while (i + 32 <= size && detail::blockIs(bytes + i, shade)) i += 32;
        if (i + 32 > size) break;
        for (const std::size_t end = i + 32; i < end; i += 8) {
            word(~detail::bigEndianWord(bytes + i), static_cast<std::uint32_t>(8 * i));
        }
    }
    for (; i + 8 <= size; i += 8) {
        word(~detail::bigEndianWord(bytes + i), static_cast<std::uint32_t>(8 * i));
    }
    if (i < size) {
        // The last bytes, with white pels after them: a run open at the row's end ends there.
        std::uint64_t lit = kWhite;
        for (std::size_t b = i; b < size; ++b) {
            lit &= ~(std::uint64_t{static_cast<std::uint8_t>(~row[b])} << (56 - 8 * (b - i)));
        }
        word(~lit, static_cast<std::uint32_t>(8 * i));
    }
    if (dark) onRun(start, static_cast<std::uint32_t>(8 * size - 1));
}

// One traced segment: its first and last pel, its row counted from the range's top, and the
// range's height less that row (the y of the formats that count upwards).
struct TracedRun {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t row = 0;
    std::uint32_t rowFromBottom = 0;
};

// A format's record of one segment: stores it at `out`, which has room for kMostRecordBytes,
// and returns its length.
using RunRecordWriter = std::size_t (*)(std::uint8_t* out, const TracedRun& run);
inline constexpr std::size_t kMostRecordBytes = 64;

// The writeBody part the four formats share: fetches the range's rows batch by batch (with a
// progress tick before each), traces them and stages each segment's record in the I/O buffer,
// written out when the staging fills and after each batch. False when a write fails.
bool writeTracedRuns(System& system, RunRecordWriter record);

// The writeHeader part they share: the range's geometry as every writer takes it, and whether
// a row of it can be fetched at all.
bool setTracedGeometry(System& system);

// Whether a value fits a signed 16-bit field of a binary format.
constexpr bool fitsSigned16(std::uint32_t value) {
    return value <= 0x7FFF;
}

}  // namespace talven
