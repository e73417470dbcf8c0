#pragma once
// Row copies for the neighbourhood filters, and the 64-pel words they are computed in.
//
// A filter reads a row's W bytes together with one pel on each side of them, so every row it
// looks at is first copied into a padded slot: kLead bytes in front, of which the last holds
// the byte left of the range, then the W bytes, then the byte right of the range and zeros up
// to a whole number of words. Each word of eight bytes is taken most significant byte first,
// so that pel 0 of the word is its bit 63 and a shift by one moves every pel to its
// neighbour's place; the pels a shift brings in come from the padding bytes.
//
// The bytes beside the range come from the page, so that a filter treats the range's edge
// like any other place in the picture. Beyond the page's left and right edges a filter sees
// either black (the weighted counts and EDGE) or the edge pel itself (ERODE and DEPOS, which
// thereby neither eat into nor grow out of the page's edge).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "alter/filters.h"

namespace talven::filter {

// The operations of the two kinds of filter: the 3 × 3 weighted counts (CONTRAST, SMOOTH,
// BLUR, WASH, UNSTEP) and the row-below operations (EDGE, ERODE, DEPOS).
const AlterOp& weightedCountOp(NeighbourhoodFilter which);
const AlterOp& rowBelowOp(NeighbourhoodFilter which);

inline constexpr int kLead = 8;

// The bytes of one padded slot for a range of `width` bytes.
constexpr int slotBytes(int width) {
    return kLead + ((width + 7) & ~7) + 8;
}
constexpr int wordsOf(int width) {
    return (width + 7) / 8;
}

enum class PageEdge : std::uint8_t { Black, Replicate };

// Copies a row into a slot. `row` points at the range's first byte of the row, which lies at
// byte column `left` of a page row of `rowBytes` bytes.
inline void copyRow(std::uint8_t* slot, const std::uint8_t* row, int left, int width, int rowBytes,
                    PageEdge edge) {
    std::memset(slot, 0, static_cast<std::size_t>(slotBytes(width)));
    std::memcpy(slot + kLead, row, static_cast<std::size_t>(width));
    const bool replicate = edge == PageEdge::Replicate;
    if (left > 0) {
        slot[kLead - 1] = row[-1];
    } else if (replicate) {
        slot[kLead - 1] = (row[0] & 0x80) != 0 ? 0xFF : 0x00;
    }
    if (left + width < rowBytes) {
        slot[kLead + width] = row[width];
    } else if (replicate) {
        slot[kLead + width] = (row[width - 1] & 0x01) != 0 ? 0xFF : 0x00;
    }
}

// A row outside the page: black.
inline void clearRow(std::uint8_t* slot, int width) {
    std::memset(slot, 0, static_cast<std::size_t>(slotBytes(width)));
}

inline std::uint64_t loadWord(const std::uint8_t* bytes) {
    std::uint64_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Stores the first `count` bytes (1 to 8) of a word.
inline void storeWord(std::uint8_t* bytes, std::uint64_t word, int count) {
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    if (count >= 8) {
        std::memcpy(bytes, &word, sizeof word);
    } else {
        std::memcpy(bytes, &word, static_cast<std::size_t>(count));
    }
}

// Stores word k of a row `width` bytes wide: its eight bytes, or what is left of the row.
inline void storeRowWord(std::uint8_t* row, int k, std::uint64_t word, int width) {
    storeWord(row + 8 * static_cast<std::ptrdiff_t>(k), word, std::min(8, width - 8 * k));
}

// A word of pels with their left neighbours and their right neighbours.
struct Pels {
    std::uint64_t left = 0;
    std::uint64_t centre = 0;
    std::uint64_t right = 0;
};

inline Pels pelsAt(const std::uint8_t* slot, int word) {
    const std::uint8_t* p = slot + kLead + 8 * word;
    const std::uint64_t w = loadWord(p);
    return {(w >> 1) | (std::uint64_t{p[-1]} << 63), w, (w << 1) | (std::uint64_t{p[8]} >> 7)};
}

}  // namespace talven::filter
