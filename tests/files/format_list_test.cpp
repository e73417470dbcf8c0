/*
 * Plays scripted keys and mouse motions into the format list and checks what it draws, what it
 * returns and what it remembers. The input is queued first, because pickFormat runs until Enter or
 * Esc ends it. The tests then look at the label of the returned choice, at the recorded texts, or
 * at the position kept in the system state. The grid has four columns of 14 rows and its positions
 * run down the columns, so position 14 is the top of column 1, and the expected results of the
 * movement keys follow from that numbering.
 */
#include "files/format_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system.h"
#include "support/screen_script.h"

namespace talven {
namespace {

using namespace test::bios;
using test::boxLine;
using test::padded;

// Both codes carry scan code 32h and differ only in the character, 4Dh for "M" and 6Dh for "m".
constexpr std::uint16_t kM = 0x324D;
constexpr std::uint16_t kLowerM = 0x326D;
constexpr std::uint16_t kLowerT = 0x1474;
constexpr std::uint16_t kQ = 0x1051;
constexpr std::uint16_t kDigit1 = 0x0231;

// A format list on a VGA screen or a CGA one, with a mouse, its texts recorded and its input
// scripted.
struct ListBench : test::ScreenScript {
    explicit ListBench(std::uint8_t mode = 0x12) : ScreenScript(mode) {
        t.system().start.mousePresent = true;
    }
    // The label of the choice the list returns after the keys given so far and Enter.
    std::string choose(FileCommand command) {
        // Enter goes behind whatever the test has already queued, so it confirms the place those
        // keys led to.
        keys({kEnter});
        const std::optional<std::size_t> chosen = pickFormat(system(), command);
        // Input left over would mean that the list ended before it had read everything.
        EXPECT_TRUE(script.empty());
        if (!chosen) return "(Esc)";
        // The returned number indexes the common list for every command, SAVE included, although
        // SAVE shows its own selection. It is therefore not the same as the position in the grid.
        return std::string(formatList()[*chosen].label);
    }
    // The descriptions drawn on the description line, in order.
    std::vector<std::string> descriptions() const { return textsAt(48, 5 * lineHeight); }
};

// A grid line: labels at cells 1, 15, 29 and 43.
std::string gridLine(const std::vector<std::string>& labels) {
    // Four columns of 14 cells fill the 56. With fewer than four labels the rest stays blank, as
    // in the lower rows where column 3 has ended.
    std::string line(56, ' ');
    for (std::size_t c = 0; c < labels.size(); ++c)
        line.replace(1 + 14 * c, labels[c].size(), labels[c]);
    return line;
}

TEST(FormatList, DrawsHeaderGridDescriptionAndHighlightInTheMenuFont) {
    for (std::uint8_t mode : {std::uint8_t{0x12}, std::uint8_t{0x06}}) {
        SCOPED_TRACE(int{mode});
        ListBench bench(mode);
        const int lh = bench.lineHeight;
        bench.keys({kEsc});
        EXPECT_EQ(pickFormat(bench.system(), FileCommand::Read), std::nullopt);
        // Text modes and CGA modes up to 6 take font 1, the VGA mode takes font 0.
        EXPECT_EQ(bench.system().fonts.currentFont, mode <= 6 ? 1 : 0);

        const auto& tr = bench.trace;
        // Header (5 lines with its frame), grid (14 and its frame), description, highlight.
        ASSERT_EQ(tr.size(), 5u + 16u + 2u);
        // The trace is indexed in drawing order: 0 to 4 are the header with its frame, 5 and 20
        // the frame lines of the grid, 6 to 19 its rows 0 to 13, 21 the description and 22 the
        // highlight.
        EXPECT_EQ(tr[0].x, 112);
        EXPECT_EQ(tr[0].y, 0);
        EXPECT_EQ(tr[1].text, boxLine("             READ A FILE", 38));
        EXPECT_EQ(tr[2].text, boxLine("Select a File Format and Press Enter", 38));
        EXPECT_EQ(tr[3].text, boxLine("        Press Esc to exit", 38));
        EXPECT_EQ(tr[5].x, 48);
        EXPECT_EQ(tr[5].y, 6 * lh);
        EXPECT_EQ(tr[6].text, boxLine(gridLine({"ACAD SLD", "DCX", "MSP", "RAS"}), 56));
        EXPECT_EQ(tr[6].y, 7 * lh);
        EXPECT_EQ(tr[11].text,
                  boxLine(gridLine({"BLOAD CGA", "GIF", "SQZ FONT 2", "ZSOFT PCX"}), 56));
        // Column 3 ends after six choices; the other columns are full.
        EXPECT_EQ(tr[19].text, boxLine(gridLine({"BLD 512*512", "MOUSE", "PRINT SHOP"}), 56));
        EXPECT_EQ(tr[19].y, 20 * lh);
        EXPECT_EQ(tr[21].x, 48);
        EXPECT_EQ(tr[21].y, 5 * lh);
        // Padding to a fixed width lets a short description cover a longer one drawn there before.
        EXPECT_EQ(tr[21].text, padded("AutoCAD SLD Slide files", 74));
        EXPECT_EQ(tr[22].x, 64);
        EXPECT_EQ(tr[22].y, 7 * lh);
        EXPECT_EQ(tr[22].text, std::string(13, '\xDB'));
    }
}

TEST(FormatList, EachCommandHasItsTitleAndItsOwnChoices) {
    struct Case {
        FileCommand command;
        const char* title;  // the header's first line as shown
        const char* secondRow;
    };
    const Case cases[] = {
        {FileCommand::Read, "             READ A FILE", "ASCII"},
        {FileCommand::Merge, "            MERGE A FILE", "ASCII"},
        {FileCommand::Info, "          GET FILE INFORMATION", "ASCII"},
        {FileCommand::Save, "             SAVE A FILE", "ACAD DXF"},
    };
    for (const Case& c : cases) {
        ListBench bench;
        bench.keys({kEsc});
        pickFormat(bench.system(), c.command);
        ASSERT_GT(bench.trace.size(), 7u);
        EXPECT_EQ(bench.trace[1].text, boxLine(c.title, 38));
        // Entry 7 is the grid's second row. Only its start is compared, since the first label
        // there is enough to tell SAVE's list from the one the other commands share.
        EXPECT_EQ(bench.trace[7].text.substr(0, 3 + std::string(c.secondRow).size()),
                  std::string("\xBA  ") + c.secondRow);
    }
}

TEST(FormatList, KeysMoveWrapAndStayInsideTheList) {
    struct Case {
        const char* name;
        FileCommand command;
        std::vector<std::uint16_t> keys;  // Enter follows
        const char* chosen;
    };
    // Up and Down change the position by one, Left and Right by a column of 14, and a result past
    // the last choice is pulled back to it. In READ's list the last position is 47: End aims at 3
    // * 14 + 13 = 55 and so ends on 47, as does Left from row 13 of column 0.
    const std::vector<Case> cases = {
        {"Enter at once takes the first choice", FileCommand::Read, {}, "ACAD SLD"},
        {"End lands on row 13 of column 3 and is pulled back to the last choice",
         FileCommand::Read,
         {kEnd},
         "ZSOFT PCX"},
        {"Up from the first choice wraps to the list's end", FileCommand::Read, {kUp}, "ZSOFT PCX"},
        {"PgDn is row 13 of the column", FileCommand::Read, {kPgDn}, "BLD 512*512"},
        {"Down past row 13 goes on in the next column", FileCommand::Read, {kPgDn, kDown}, "DCX"},
        {"Up past row 0 goes to row 13 of the previous column",
         FileCommand::Read,
         {kRight, kUp},
         "BLD 512*512"},
        {"PgUp is row 0 of the column", FileCommand::Read, {kRight, kPgDn, kPgUp}, "DCX"},
        {"Right goes to the next column", FileCommand::Read, {kRight, kRight, kRight}, "RAS"},
        {"Right from column 3 wraps to column 0",
         FileCommand::Read,
         {kRight, kRight, kRight, kRight},
         "ACAD SLD"},
        {"Left from column 0 wraps to column 3", FileCommand::Read, {kLeft}, "RAS"},
        {"Left to a row past the end backs up", FileCommand::Read, {kPgDn, kLeft}, "ZSOFT PCX"},
        {"Down past the last choice stays on it", FileCommand::Read, {kEnd, kDown}, "ZSOFT PCX"},
        {"Home is the first choice", FileCommand::Read, {kEnd, kHome}, "ACAD SLD"},
        {"In SAVE's list column 3 is empty: Right backs up into column 2",
         FileCommand::Save,
         {kRight, kRight, kRight},
         "ZSOFT PCX"},
        {"SAVE: End is its last choice", FileCommand::Save, {kEnd}, "ZSOFT PCX"},
        {"SAVE: row 13 of column 1", FileCommand::Save, {kRight, kPgDn}, "RAS"},
        {"A lower-case letter jumps as the upper-case one", FileCommand::Read, {kLowerT}, "TIFF"},
        {"A letter no label starts with moves nothing", FileCommand::Read, {kQ}, "ACAD SLD"},
        {"A key that is no letter moves nothing", FileCommand::Read, {kDigit1}, "ACAD SLD"},
        {"SAVE offers its own M choices", FileCommand::Save, {kM, kM, kLowerM}, "MOUSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, because the list remembers its position and the next case
        // would otherwise not start at the first choice.
        ListBench bench;
        bench.keys(c.keys);
        EXPECT_EQ(bench.choose(c.command), c.chosen);
    }
}

TEST(FormatList, MCyclesThroughTheMChoicesAndWraps) {
    ListBench bench;
    // In READ's list the M choices are at positions 26, 27 and 28, so the fourth M has to go back
    // to 26.
    bench.keys({kM, kM, kLowerM, kM});
    EXPECT_EQ(bench.choose(FileCommand::Read), "MAC");
    const std::vector<std::string> shown = {
        "AutoCAD SLD Slide files",
        "Best Guess Apple MacIntosh MacPaint format (READMACS)",
        "Mouse Systems Paint 1.00 format files",
        "Microsoft Paint file (.MSP)",
        "Best Guess Apple MacIntosh MacPaint format (READMACS)",
    };
    // Five descriptions for four keys: the first is drawn when the list opens, before any key is
    // read.
    EXPECT_EQ(bench.descriptions(), shown);
    // Each move takes the old highlight off (inverting it again) and puts the new one on.
    std::vector<std::pair<int, int>> highlights;
    for (const test::TracedText& line : bench.trace) {
        // Thirteen full blocks are the highlight bar, which tells it from the other recorded
        // texts.
        if (line.text == std::string(13, '\xDB')) highlights.emplace_back(line.x, line.y);
    }
    const int lh = bench.lineHeight;
    // After the opening bar each move adds a pair, the old place and then the new one, nine in
    // all. A column is 14 cells of 8 pixels, so x is 64 + 112 * column, and y is (7 + row) * lh.
    const std::vector<std::pair<int, int>> expected = {
        {64, 7 * lh},                    // ACAD SLD
        {64, 7 * lh},   {176, 19 * lh},  // MAC: column 1, row 12
        {176, 19 * lh}, {176, 20 * lh},  // MOUSE: row 13
        {176, 20 * lh}, {288, 7 * lh},   // MSP: column 2, row 0
        {288, 7 * lh},  {176, 19 * lh},  // MAC again
    };
    EXPECT_EQ(highlights, expected);
}

TEST(FormatList, OnlyEveryTwentiethFastHorizontalMouseMotionMoves) {
    struct Case {
        const char* name;
        int horizontal;
        int vertical;
        int events;
        const char* chosen;
    };
    // Of the sideways speeds used here only 20 counts, while 5 and 12 do not. Forty counted events
    // to the left make two moves, from column 0 round to column 3 and on to column 2, where the
    // top row is MSP.
    const Case cases[] = {
        {"Twenty fast moves right: one column", 20, 0, 20, "DCX"},
        {"Nineteen are not enough", 20, 0, 19, "ACAD SLD"},
        {"Forty fast moves left: two columns", -20, 0, 40, "MSP"},
        {"Slow motion never counts", 5, 0, 40, "ACAD SLD"},
        {"Medium horizontal motion does not act", 12, 0, 40, "ACAD SLD"},
        {"Vertical motion does not act", 0, 30, 40, "ACAD SLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBench bench;
        bench.motion(c.horizontal, c.vertical, c.events);
        EXPECT_EQ(bench.choose(FileCommand::Read), c.chosen);
    }
}

TEST(FormatList, RemembersThePositionPerCommandWithReadAndInfoSharingOne) {
    // One bench serves the whole test, since the remembered positions live in its system state and
    // have to last from one call of pickFormat to the next.
    ListBench bench;
    System& s = bench.system();
    // READ chooses ZSOFT PCX, its last choice (position 47 of its list).
    bench.keys({kEnd});
    EXPECT_EQ(bench.choose(FileCommand::Read), "ZSOFT PCX");
    // Column 3, row 5: 3 * 14 + 5 = 47. What is stored is the position in the command's list.
    EXPECT_EQ(s.files.formatPositions[rememberedSlot(FileCommand::Read)], 47);
    // INFO starts there; MERGE and SAVE still start at their first choice.
    EXPECT_EQ(bench.choose(FileCommand::Info), "ZSOFT PCX");
    EXPECT_EQ(bench.choose(FileCommand::Merge), "ACAD SLD");
    EXPECT_EQ(bench.choose(FileCommand::Save), "ACAD DXB");
    // MERGE and SAVE remember their own; Esc remembers nothing.
    bench.keys({kRight});
    EXPECT_EQ(bench.choose(FileCommand::Merge), "DCX");
    bench.keys({kRight, kDown});
    EXPECT_EQ(bench.choose(FileCommand::Save), "EFS");
    // Home moves the highlight to the first choice, but the Esc after it discards the move, so
    // SAVE opens on EFS again.
    bench.keys({kHome, kEsc});
    EXPECT_EQ(pickFormat(s, FileCommand::Save), std::nullopt);
    EXPECT_EQ(bench.choose(FileCommand::Save), "EFS");
    EXPECT_EQ(bench.choose(FileCommand::Merge), "DCX");
    // This time INFO sets the position and READ finds it, which shows that the sharing works in
    // both directions. Home is needed because INFO still starts at position 47.
    bench.keys({kHome, kPgDn});
    EXPECT_EQ(bench.choose(FileCommand::Info), "BLD 512*512");
    EXPECT_EQ(bench.choose(FileCommand::Read), "BLD 512*512");
}

}  // namespace
}  // namespace talven
