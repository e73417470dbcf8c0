#pragma once
// The fill patterns: 18 tiles of 16 × 8 pels that give every pel the drawing commands lay and
// every byte BFILL fills its value. A tile is 8 rows of 2 bytes, the left byte first, the most
// significant bit the leftmost pel, a set bit a lit pel. The patterns are kept in `fillPattern`
// order, each with its confirmation text; the fill-pattern list of DRAW SHADE shows them sorted
// by name, each row with its help line and the pattern it selects.

#include <array>
#include <cstdint>

namespace talven {

struct System;

struct PickList;

// The patterns by their `fillPattern` number.
enum class FillPatternId : std::uint8_t {
    White = 0,
    Black = 1,
    Gray = 2,
    Horizontal = 3,
    Vertical = 4,
    Diagonal = 5,
    SmallChecks = 6,
    LargeChecks = 7,
    Brick = 8,
    Honeycomb = 9,
    Dollars = 10,
    HappyFaces = 11,
    Eyeballs = 12,
    Radiating = 13,
    Confetti = 14,
    HerringBone = 15,
    Insect = 16,
    Lips = 17,
};
inline constexpr int kFillPatternCount = static_cast<int>(FillPatternId::Lips) + 1;
inline constexpr int kFillPatternRows = 8;
inline constexpr int kFillPatternBytesPerRow = 2;

struct FillPattern {
    // Byte 2 × row + half: row 0 … 7, half 0 for pels 0 … 7 and 1 for pels 8 … 15 of the tile.
    std::array<std::uint8_t, kFillPatternRows * kFillPatternBytesPerRow> bytes{};

    std::uint8_t byteAt(int row, int half) const {
        return bytes[static_cast<std::size_t>(2 * (row & 7) + (half & 1))];
    }
    // The tile's bit for a pel at `row` and pel column `pel` of a tile anchored at 0, 0: bit
    // (pel mod 8), counted from the most significant, of byte 2 × (row mod 8) + (pel div 8) mod 2.
    // Both are taken modulo the tile in two's complement, so negative values wrap as the tile
    // repeats.
    bool bit(std::int32_t row, std::int32_t pel) const {
        const std::uint8_t b = byteAt(static_cast<int>(row & 7), static_cast<int>((pel >> 3) & 1));
        return ((b >> (7 - (pel & 7))) & 1) != 0;
    }
};

// The tile of pattern `index` (0 … 17); any other index gives pattern 0, solid white, so a
// stray value never reads outside the table.
const FillPattern& fillPatternRecord(int index);

// The pattern the current `fillPattern` option names.
const FillPattern& currentFillPattern(const System& system);

// The fill-pattern list as the picker shows it.
const PickList& fillPatternList();

// The pattern index that row `listRow` (0 … 17) of the fill-pattern list selects: BLACK, the
// first row, is pattern 1, WHITE, the last, pattern 0. -1 for a row outside the list.
int fillPatternForListRow(int listRow);

// The action of a fill-pattern list row: sets `fillPattern` to `pattern` (0 … 17) and confirms
// with the setting-changed panel, which ends the command; a pattern outside the table shows an
// empty value.
[[noreturn]] void selectFillPattern(System& system, std::uint8_t pattern);

// DRAW SHADE: the fill-pattern list; the chosen row sets `fillPattern` and confirms with the
// setting-changed panel, which ends the command. Esc leaves the pattern as it was.
void drawShadeCommand(System& system);

}  // namespace talven
