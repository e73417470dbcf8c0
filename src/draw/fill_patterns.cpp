/*
 * Keeps the fill tiles and the list that chooses among them, and turns a chosen row into the
 * fillPattern option. The two tables are ordered differently: kPatterns is indexed by the option's
 * value, kListRows by the row in the picker, and fillPatternForListRow leads from the second to
 * the first. drawShadeCommand passes the picked row through it to selectFillPattern, which stores
 * the number and shows the confirmation; currentFillPattern later reads the option back as a tile.
 * Compile-time checks hold both tables to the enum.
 */
#include "draw/fill_patterns.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/system.h"
#include "ui/list_picker.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// One tile as its eight rows, each a 16-bit value whose high byte is the left 8 pels.
using TileRows = std::array<std::uint16_t, kFillPatternRows>;

// Splits each row by shifts, so the left byte comes first whatever the byte order of the machine,
// as byteAt expects. Row 1 of Eyeballs, 0x3398, becomes bytes[2] = 0x33 and bytes[3] = 0x98.
constexpr FillPattern tile(const TileRows& rows) {
    FillPattern p{};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        p.bytes[2 * r] = static_cast<std::uint8_t>(rows[r] >> 8);
        p.bytes[2 * r + 1] = static_cast<std::uint8_t>(rows[r] & 0xFF);
    }
    return p;
}

// A pattern: its tile and the value line of the panel that confirms it.
struct Pattern {
    // Read only by inPatternOrder; lookups go by position in the table.
    FillPatternId id = FillPatternId::White;
    std::string_view confirmation;
    FillPattern tile;
};

// In `fillPattern` order.
constexpr std::array<Pattern, kFillPatternCount> kPatterns = {{
    {FillPatternId::White, "Color set to White Dots",
     tile({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})},
    {FillPatternId::Black, "Color set to Black Dots",
     tile({0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000})},
    {FillPatternId::Gray, "Color set to Gray Pattern",
     tile({0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA})},
    // Horizontal lines, on the odd rows.
    {FillPatternId::Horizontal, "Color set to Horizontal Lines",
     tile({0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF})},
    // Vertical lines, on the odd pel columns.
    {FillPatternId::Vertical, "Color set to Vertical Lines",
     tile({0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555})},
    {FillPatternId::Diagonal, "Color set to Diagonal Lines",
     tile({0x9999, 0xCCCC, 0x6666, 0x3333, 0x9999, 0xCCCC, 0x6666, 0x3333})},
    {FillPatternId::SmallChecks, "Color set to Small Checks",
     tile({0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333})},
    {FillPatternId::LargeChecks, "Color set to Large Checks",
     tile({0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F})},
    {FillPatternId::Brick, "Color set to Brick Face",
     tile({0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808})},
    {FillPatternId::Honeycomb, "Color set to Honeycomb",
     tile({0x0F80, 0x1040, 0x2020, 0x4010, 0x800F, 0x4010, 0x2020, 0x1040})},
    {FillPatternId::Dollars, "Color set to Dollar signs",
     tile({0x1818, 0x7E7E, 0xDBDB, 0x7878, 0x1E1E, 0xDBDB, 0x7E7E, 0x1818})},
    {FillPatternId::HappyFaces, "Color set to Happy Faces",
     tile({0x7E7E, 0x8181, 0xA5A5, 0x8181, 0xBDBD, 0x9999, 0x8181, 0x7E7E})},
    {FillPatternId::Eyeballs, "Color set to Eyeballs",
     tile({0x0FE0, 0x3398, 0x46C4, 0x8C62, 0x46C4, 0x3398, 0x0FE0, 0x0000})},
    {FillPatternId::Radiating, "Color set to Radiating lines",
     tile({0x8A51, 0x65A6, 0xDBDB, 0x37EC, 0xFFFF, 0x37EC, 0xDBDB, 0x65A6})},
    {FillPatternId::Confetti, "Color set to Confetti",
     tile({0x120A, 0x8C50, 0x120C, 0x4481, 0x1829, 0x2190, 0x0842, 0x8911})},
    {FillPatternId::HerringBone, "Color set to Herring Bone",
     tile({0x8811, 0x4422, 0x2244, 0x1188, 0x8811, 0x4422, 0x2244, 0x1188})},
    {FillPatternId::Insect, "Color set to Insect",
     tile({0x799F, 0x04A0, 0x32C7, 0x7FF8, 0x32C7, 0x04A0, 0x799F, 0x0000})},
    {FillPatternId::Lips, "Color set to Experimental",
     tile({0x0000, 0x1EF0, 0x7FFC, 0xC386, 0x3C78, 0x1FF0, 0x07C0, 0x0000})},
}};

// fillPatternRecord and selectFillPattern index kPatterns directly, so entry i must carry id i.
// Two swapped entries stop the build here, and so does a missing one: the gap at the end is filled
// with a default entry whose id is White, 0.
constexpr bool inPatternOrder() {
    for (std::size_t i = 0; i < kPatterns.size(); ++i) {
        if (static_cast<std::size_t>(kPatterns[i].id) != i) return false;
    }
    return true;
}
static_assert(inPatternOrder());

constexpr char kFillPatternTitle[] = "   Color or fill pattern";

// A row of the fill-pattern list, which is sorted by name: its name, help line and pattern.
struct ListRow {
    std::string_view name;
    std::string_view description;
    FillPatternId pattern = FillPatternId::White;
};

// A row's position is the number fillPatternForListRow takes. Each row carries its own pattern, so
// rows can be moved without touching kPatterns.
constexpr std::array<ListRow, kFillPatternCount> kListRows = {{
    {"BLACK", "Solid Black", FillPatternId::Black},
    {"BRICK", "Bricklayers common bond", FillPatternId::Brick},
    {"BUGS", "Crawling Bug", FillPatternId::Insect},
    {"CHECKERS", "Large Checks", FillPatternId::LargeChecks},
    {"CONFETTI", "Confetti, Random dots", FillPatternId::Confetti},
    {"DIAG", "Diagonal Stipes", FillPatternId::Diagonal},
    {"DOLLAR", "$$$$$$$ Dollar Signs", FillPatternId::Dollars},
    {"EYES", "Eyeballs (Paranoids only, I mean you)", FillPatternId::Eyeballs},
    {"GRAY", "Gray, every other dot", FillPatternId::Gray},
    {"HERRING", "Fish Bone pattern", FillPatternId::HerringBone},
    {"HAPPY", "Happy Faces", FillPatternId::HappyFaces},
    {"HEX", "Honeycomb", FillPatternId::Honeycomb},
    {"HORIZ", "Horizontal lines", FillPatternId::Horizontal},
    {"LIPS", "Rolling stone lovers lips", FillPatternId::Lips},
    {"RADIATE", "Radiating lines", FillPatternId::Radiating},
    {"SM CHECKS", "Small Checkerboard", FillPatternId::SmallChecks},
    {"VERT", "Vertical lines", FillPatternId::Vertical},
    {"WHITE", "Solid white", FillPatternId::White},
}};

// Every pattern is reachable from exactly one row.
constexpr bool choosesEachPatternOnce() {
    std::array<bool, kFillPatternCount> seen{};
    for (const ListRow& row : kListRows) {
        const auto p = static_cast<std::size_t>(row.pattern);
        // There are as many rows as patterns, so if no number is out of range or repeated, none
        // can be missing and no second pass is needed. A row left out would default to White and
        // clash with the WHITE row.
        if (p >= seen.size() || seen[p]) return false;
        seen[p] = true;
    }
    return true;
}
static_assert(choosesEachPatternOnce());

// Built from kListRows, so the text shown and the pattern selected come from one table;
// fillPatternForListRow relies on entry i standing for kListRows[i].
constexpr std::array<ListEntry, kListRows.size()> kEntries = pickEntriesOf(kListRows);
constexpr PickList kList{ListKind::FillPattern, " COLOR FILL PATTERN ", kEntries};
static_assert(fitsThePicker(kList));

}  // namespace

const FillPattern& fillPatternRecord(int index) {
    // The reference returned points into a constant table and stays valid for the whole run.
    if (index < 0 || index >= kFillPatternCount) index = 0;
    return kPatterns[static_cast<std::size_t>(index)].tile;
}

// The result is the tile for the option's value at the time of the call; a reference kept across a
// change of fillPattern still names the old tile.
const FillPattern& currentFillPattern(const System& system) {
    return fillPatternRecord(system.options.fillPattern);
}

const PickList& fillPatternList() {
    return kList;
}

int fillPatternForListRow(int listRow) {
    // Failure has to be negative because 0 is a real result: row 2, BUGS, gives 16, and row 17,
    // WHITE, gives 0.
    if (listRow < 0 || listRow >= kFillPatternCount) return -1;
    return static_cast<int>(kListRows[static_cast<std::size_t>(listRow)].pattern);
}

void selectFillPattern(System& system, std::uint8_t pattern) {
    // Stored before the panel is shown, because settingChanged does not come back here. A number
    // outside the table is stored as it is, and fillPatternRecord then reads it as pattern 0.
    system.options.fillPattern = pattern;
    const std::string_view value =
        pattern < kPatterns.size() ? kPatterns[pattern].confirmation : std::string_view{};
    settingChanged(system, kFillPatternTitle, value);
}

void drawShadeCommand(System& system) {
    pickFromList(system, fillPatternList(), [](System& s, int row) -> AfterPick {
        const int pattern = fillPatternForListRow(row);
        // Tested before the cast below, which would turn -1 into 255. This is the only path that
        // returns from the callback, since selectFillPattern is declared noreturn.
        if (pattern < 0) return AfterPick::ShowAgain;
        // The confirmation panel ends the command.
        selectFillPattern(s, static_cast<std::uint8_t>(pattern));
    });
}

}  // namespace talven
