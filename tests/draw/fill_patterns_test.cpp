// The fill patterns: the tiles, the list order against the index order, the bit rule that
// anchors the tile at the page's top-left corner, and DRAW SHADE through the list picker.

#include "draw/fill_patterns.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "draw/draw_model.h"
#include "draw/line_walk.h"
#include "support/test_system.h"
#include "ui/list_picker.h"

namespace talven {
namespace {

using test::TestSystem;

struct ListRow {
    std::string_view name;
    int index;
    std::array<std::uint16_t, 8> rows;
};

// The fill-pattern list as the user sees it, with the pattern each row selects and its tile.
constexpr ListRow kListRows[] = {
    {"BLACK", 1, {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}},
    {"BRICK", 8, {0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808}},
    {"BUGS", 16, {0x799F, 0x04A0, 0x32C7, 0x7FF8, 0x32C7, 0x04A0, 0x799F, 0x0000}},
    {"CHECKERS", 7, {0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F}},
    {"CONFETTI", 14, {0x120A, 0x8C50, 0x120C, 0x4481, 0x1829, 0x2190, 0x0842, 0x8911}},
    {"DIAG", 5, {0x9999, 0xCCCC, 0x6666, 0x3333, 0x9999, 0xCCCC, 0x6666, 0x3333}},
    {"DOLLAR", 10, {0x1818, 0x7E7E, 0xDBDB, 0x7878, 0x1E1E, 0xDBDB, 0x7E7E, 0x1818}},
    {"EYES", 12, {0x0FE0, 0x3398, 0x46C4, 0x8C62, 0x46C4, 0x3398, 0x0FE0, 0x0000}},
    {"GRAY", 2, {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA}},
    {"HERRING", 15, {0x8811, 0x4422, 0x2244, 0x1188, 0x8811, 0x4422, 0x2244, 0x1188}},
    {"HAPPY", 11, {0x7E7E, 0x8181, 0xA5A5, 0x8181, 0xBDBD, 0x9999, 0x8181, 0x7E7E}},
    {"HEX", 9, {0x0F80, 0x1040, 0x2020, 0x4010, 0x800F, 0x4010, 0x2020, 0x1040}},
    {"HORIZ", 3, {0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF}},
    {"LIPS", 17, {0x0000, 0x1EF0, 0x7FFC, 0xC386, 0x3C78, 0x1FF0, 0x07C0, 0x0000}},
    {"RADIATE", 13, {0x8A51, 0x65A6, 0xDBDB, 0x37EC, 0xFFFF, 0x37EC, 0xDBDB, 0x65A6}},
    {"SM CHECKS", 6, {0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333}},
    {"VERT", 4, {0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555}},
    {"WHITE", 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
};

TEST(FillPatterns, EachListRowSelectsItsPatternWithItsTile) {
    const PickList& list = fillPatternList();
    ASSERT_EQ(list.entries.size(), std::size(kListRows));
    std::array<int, kFillPatternCount> rowsSelecting{};
    for (std::size_t row = 0; row < std::size(kListRows); ++row) {
        const ListRow& expected = kListRows[row];
        SCOPED_TRACE(std::string(expected.name));
        EXPECT_EQ(list.entries[row].name, expected.name);
        EXPECT_EQ(fillPatternForListRow(static_cast<int>(row)), expected.index);
        const FillPattern& tile = fillPatternRecord(expected.index);
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(tile.bytes[static_cast<std::size_t>(2 * r)], expected.rows[r] >> 8) << r;
            EXPECT_EQ(tile.bytes[static_cast<std::size_t>(2 * r + 1)], expected.rows[r] & 0xFF)
                << r;
        }
        ++rowsSelecting[static_cast<std::size_t>(expected.index)];
    }
    for (int count : rowsSelecting) EXPECT_EQ(count, 1);
    // Rows and indexes from elsewhere never reach outside the tables.
    EXPECT_EQ(fillPatternForListRow(-1), -1);
    EXPECT_EQ(fillPatternForListRow(18), -1);
    EXPECT_EQ(&fillPatternRecord(18), &fillPatternRecord(0));
    EXPECT_EQ(&fillPatternRecord(-5), &fillPatternRecord(0));
}

TEST(FillPatterns, TheTileIsAnchoredAtThePageCornerAndRepeatsEvery16PelsAnd8Rows) {
    // The pels around the tile's seams: the byte seam at pel 8, the tile seam at 16 and the row
    // seam at 8, for an asymmetric tile (confetti) whose neighbours all differ somewhere.
    const FillPattern& confetti = fillPatternRecord(14);
    for (int r : {0, 7, 8, 9, 15, 16, 255, 256, 32767}) {
        for (int x : {0, 6, 7, 8, 9, 15, 16, 17, 23, 24, 8191}) {
            SCOPED_TRACE(testing::Message() << "row " << r << " pel " << x);
            EXPECT_EQ(confetti.bit(r, x), test::modelPatternBit(14, r, x));
        }
    }
    // VERT lights every odd pel column, HORIZ every odd row.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(fillPatternRecord(4).bit(5, x), x % 2 == 1) << x;
    for (int r = 0; r < 16; ++r) EXPECT_EQ(fillPatternRecord(3).bit(r, 5), r % 2 == 1) << r;
}

TEST(FillPatterns, LinesTakeThePatternRowOfTheirPageRowAcrossABandBoundary) {
    // A vertical line from row 250 to row 262 crosses the first band boundary (256 rows of 128
    // bytes): the tile goes on from the page's corner, not from the band's.
    TestSystem t;
    System& s = t.system();
    test::erasePage(s);
    s.options.fillPattern = 8;  // brick: its rows differ
    for (int x : {3, 8, 13}) {
        const auto byte = static_cast<std::int16_t>(x / 8);
        const auto bit = static_cast<std::int16_t>(x % 8);
        drawLine(s, {byte, bit, 262}, {byte, bit, 250}, LineProgress::Silent);
    }
    const test::PageModel page = test::PageModel::of(s);
    for (int row = 240; row < 270; ++row) {
        for (int x : {3, 8, 13}) {
            const bool drawn = row >= 250 && row < 262;
            EXPECT_EQ(page.get(x, row), drawn && test::modelPatternBit(8, row, x))
                << "pel " << x << " row " << row;
        }
    }
}

// A VGA screen whose texts are recorded, for DRAW SHADE.
struct ShadeScreen {
    TestSystem t;
    std::vector<std::string> trace;

    ShadeScreen() {
        startUpDisplay(t.system(), 0x12);
        t.machine().setScreenTextTrace([this](int, int, std::span<const std::uint8_t> text) {
            trace.emplace_back(text.begin(), text.end());
        });
    }
    bool shows(std::string_view part) const {
        for (const std::string& line : trace) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

// The value line and the title line of the setting-changed panel: "TO: " and the value in its
// 28-character field; the title in its 38-character field behind the frame's blank.
std::string valueField(std::string_view value) {
    std::string field(value.substr(0, 28));
    field.resize(28, ' ');
    return "TO: " + field;
}
std::string titleField(std::string_view title) {
    std::string field(title.substr(0, 38));
    field.resize(38, ' ');
    return "\xBA " + field;
}

TEST(DrawShade, EachPatternConfirmsWithItsColourText) {
    ShadeScreen screen;
    const std::vector<std::pair<int, std::string_view>> cases = {
        {0, "Color set to White Dots"},
        {3, "Color set to Horizontal Line"},  // 29 characters, cut to 28
        {11, "Color set to Happy Faces"},
        {17, "Color set to Experimental"},
        {18, ""},  // no pattern: an empty value, nothing read outside the table
    };
    for (const auto& [pattern, text] : cases) {
        SCOPED_TRACE(pattern);
        screen.trace.clear();
        ASSERT_TRUE(screen.t.machine().keyboard().push(0x1C0D));
        EXPECT_THROW(selectFillPattern(screen.t.system(), static_cast<std::uint8_t>(pattern)),
                     EndCommand);
        EXPECT_EQ(screen.t.system().options.fillPattern, pattern);
        EXPECT_TRUE(screen.shows(valueField(text)));
        EXPECT_TRUE(screen.shows(titleField("   Color or fill pattern")));
    }
}

TEST(DrawShade, TheChosenListRowSetsItsPatternAndConfirms) {
    constexpr std::uint16_t kEnter = 0x1C0D;
    constexpr std::uint16_t kEsc = 0x011B;
    constexpr std::uint16_t kRight = 0x4D00;
    struct Case {
        const char* what;
        std::vector<std::uint16_t> keys;
        int pattern;
        std::string_view confirmation;
    };
    const Case cases[] = {
        // The highlight starts on BLACK; a letter jumps to the next name that starts with it.
        {"BLACK at once", {kEnter}, 1, "Color set to Black Dots"},
        {"H twice: HAPPY after HERRING", {0x2348, 0x2348, kEnter}, 11, "Color set to Happy Faces"},
        {"W: WHITE", {0x1157, kEnter}, 0, "Color set to White Dots"},
        {"one column right: HERRING", {kRight, kEnter}, 15, "Color set to Herring Bone"},
        {"L: LIPS", {0x264C, kEnter}, 17, "Color set to Experimental"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShadeScreen screen;
        System& s = screen.t.system();
        s.options.fillPattern = 9;
        for (std::uint16_t k : c.keys) ASSERT_TRUE(screen.t.machine().keyboard().push(k));
        ASSERT_TRUE(screen.t.machine().keyboard().push(kEnter));  // the confirmation panel
        EXPECT_THROW(drawShadeCommand(s), EndCommand);
        EXPECT_EQ(s.options.fillPattern, c.pattern);
        EXPECT_TRUE(screen.shows(c.confirmation));
        EXPECT_TRUE(screen.shows("   Color or fill pattern"));
    }
    // Esc leaves the list and the pattern as they were.
    ShadeScreen screen;
    System& s = screen.t.system();
    s.options.fillPattern = 9;
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x2348));
    ASSERT_TRUE(screen.t.machine().keyboard().push(kEsc));
    EXPECT_NO_THROW(drawShadeCommand(s));
    EXPECT_EQ(s.options.fillPattern, 9);
}

}  // namespace
}  // namespace talven
