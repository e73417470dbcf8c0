#include "draw/fill_patterns.h"

#include <array>
#include <cstdint>

#include "core/system.h"
#include "ui/list_picker.h"
#include "ui/option_commands.h"

namespace talven {

namespace {

// One tile as its eight rows, each a 16-bit value whose high byte is the left 8 pels.
using TileRows = std::array<std::uint16_t, kFillPatternRows>;

constexpr FillPattern tile(const TileRows& rows) {
    FillPattern p{};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        p.bytes[2 * r] = static_cast<std::uint8_t>(rows[r] >> 8);
        p.bytes[2 * r + 1] = static_cast<std::uint8_t>(rows[r] & 0xFF);
    }
    return p;
}

// In index order.
constexpr std::array<FillPattern, kFillPatternCount> kPatterns = {{
    // 0 solid white
    tile({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}),
    // 1 solid black
    tile({0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}),
    // 2 gray, every other dot
    tile({0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA}),
    // 3 horizontal lines, on the odd rows
    tile({0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF}),
    // 4 vertical lines, on the odd pel columns
    tile({0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555}),
    // 5 diagonal lines
    tile({0x9999, 0xCCCC, 0x6666, 0x3333, 0x9999, 0xCCCC, 0x6666, 0x3333}),
    // 6 small checks
    tile({0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333}),
    // 7 large checks
    tile({0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F}),
    // 8 brick
    tile({0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808}),
    // 9 honeycomb
    tile({0x0F80, 0x1040, 0x2020, 0x4010, 0x800F, 0x4010, 0x2020, 0x1040}),
    // 10 dollar signs
    tile({0x1818, 0x7E7E, 0xDBDB, 0x7878, 0x1E1E, 0xDBDB, 0x7E7E, 0x1818}),
    // 11 happy faces
    tile({0x7E7E, 0x8181, 0xA5A5, 0x8181, 0xBDBD, 0x9999, 0x8181, 0x7E7E}),
    // 12 eyeballs
    tile({0x0FE0, 0x3398, 0x46C4, 0x8C62, 0x46C4, 0x3398, 0x0FE0, 0x0000}),
    // 13 radiating lines
    tile({0x8A51, 0x65A6, 0xDBDB, 0x37EC, 0xFFFF, 0x37EC, 0xDBDB, 0x65A6}),
    // 14 confetti
    tile({0x120A, 0x8C50, 0x120C, 0x4481, 0x1829, 0x2190, 0x0842, 0x8911}),
    // 15 herring bone
    tile({0x8811, 0x4422, 0x2244, 0x1188, 0x8811, 0x4422, 0x2244, 0x1188}),
    // 16 insect
    tile({0x799F, 0x04A0, 0x32C7, 0x7FF8, 0x32C7, 0x04A0, 0x799F, 0x0000}),
    // 17 lips
    tile({0x0000, 0x1EF0, 0x7FFC, 0xC386, 0x3C78, 0x1FF0, 0x07C0, 0x0000}),
}};

// The fill-pattern list is sorted by name; row i selects this pattern.
constexpr std::array<std::uint8_t, kFillPatternCount> kListRowPattern = {
    1,   // BLACK
    8,   // BRICK
    16,  // BUGS
    7,   // CHECKERS
    14,  // CONFETTI
    5,   // DIAG
    10,  // DOLLAR
    12,  // EYES
    2,   // GRAY
    15,  // HERRING
    11,  // HAPPY
    9,   // HEX
    3,   // HORIZ
    17,  // LIPS
    13,  // RADIATE
    6,   // SM CHECKS
    4,   // VERT
    0,   // WHITE
};

// Every pattern is reachable from exactly one row.
constexpr bool isPermutation(const std::array<std::uint8_t, kFillPatternCount>& rows) {
    std::array<bool, kFillPatternCount> seen{};
    for (const std::uint8_t p : rows) {
        if (p >= kFillPatternCount || seen[p]) return false;
        seen[p] = true;
    }
    return true;
}
static_assert(isPermutation(kListRowPattern));
static_assert(kFillPatternEntryCount == kFillPatternCount);

}  // namespace

const FillPattern& fillPatternRecord(int index) {
    if (index < 0 || index >= kFillPatternCount) index = 0;
    return kPatterns[static_cast<std::size_t>(index)];
}

const FillPattern& currentFillPattern(const System& system) {
    return fillPatternRecord(system.options.fillPattern);
}

int fillPatternForListRow(int listRow) {
    if (listRow < 0 || listRow >= kFillPatternCount) return -1;
    return kListRowPattern[static_cast<std::size_t>(listRow)];
}

void drawShadeCommand(System& system) {
    pickFromList(system, fillPatternPickList(), [](System& s, int row) -> AfterPick {
        const int pattern = fillPatternForListRow(row);
        if (pattern < 0) return AfterPick::ShowAgain;
        // The confirmation panel ends the command.
        selectFillPattern(s, static_cast<std::uint8_t>(pattern));
    });
}

}  // namespace talven
