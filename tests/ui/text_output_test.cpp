/*
 * Checks the text output by what reaches the screen. A test puts the cursor somewhere, calls one
 * drawing function and compares the recorded runs, with their pel positions, to an expected list;
 * some also read video memory or the final cursor. Functions that wait for a key find it already
 * queued, since nothing could press one during the call. Cells are eight pels wide, and a line is
 * as high as the current font, 14 rows unless a test selects slot 1.
 */
#include "ui/text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::TestSystem;

// One recorded run of text: the pel position of its first cell and its raw character bytes, frame
// characters included.
struct Traced {
    int x;
    int y;
    std::string text;
    bool operator==(const Traced&) const = default;
};

// Lets a failed comparison print readable runs. Bytes outside printable ASCII come out as hex, so
// 0xC9 prints as \xc9; the unsigned loop variable keeps them from turning negative, and the return
// to decimal keeps later coordinates from printing in hex.
std::ostream& operator<<(std::ostream& os, const Traced& t) {
    os << "(" << t.x << ", " << t.y << ") \"";
    for (unsigned char c : t.text) {
        if (c >= 0x20 && c < 0x7F) {
            os << c;
        } else {
            os << "\\x" << std::hex << int{c} << std::dec;
        }
    }
    return os << "\"";
}

// A system in VGA mode 12h whose screen texts are recorded.
struct Screen {
    TestSystem t;
    std::vector<Traced> trace;

    // Tracing starts after the display is up, so the trace holds nothing from the start-up. The
    // callback keeps a pointer to this object, so a Screen must stay where it was built.
    Screen() {
        startUpDisplay(t.system(), 0x12);
        t.machine().setScreenTextTrace([this](int x, int y, std::span<const std::uint8_t> text) {
            trace.push_back({x, y, std::string(text.begin(), text.end())});
        });
    }
    System& system() { return t.system(); }
    // Takes a byte column, not a pel: x 64 is column 8. Each byte holds eight pels of line y.
    std::uint8_t byteAt(int column, int y) {
        const ScreenAddress a = system().display.lineAddress(y);
        return t.machine().video().read(a.segment, static_cast<std::uint16_t>(a.offset + column));
    }
};

std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

// The longest line has 28 characters, so the box is 32 cells wide with 30 bars between the
// corners. The second line has 26 and is padded by two blanks before the right border.
TEST(ShowBox, FramesTheTextWithTheLongestLinePlusFourCells) {
    Screen screen;
    System& s = screen.system();
    setTextCursor(s, 64, 32, 64);
    showBox(s, "Unable to allocate EMS pages\n PRESS ANY KEY TO CONTINUE");

    const std::vector<Traced> expected = {
        {64, 32, "\xC9" + repeat('\xCD', 30) + "\xBB"},
        {64, 46, "\xBA Unable to allocate EMS pages \xBA"},
        {64, 60, "\xBA  PRESS ANY KEY TO CONTINUE   \xBA"},
        {64, 74, "\xC8" + repeat('\xCD', 30) + "\xBC"},
    };
    EXPECT_EQ(screen.trace, expected);
    for (const Traced& line : screen.trace) EXPECT_EQ(line.text.size(), 32u);

    // The corners' pels are the font's corner glyphs at byte columns 8 and 39; nothing right of
    // the frame or below it is touched.
    const FontSlot& font = s.fonts.slots[0];
    for (int r = 0; r < 14; ++r) {
        EXPECT_EQ(screen.byteAt(8, 32 + r), font.glyph(0xC9)[static_cast<std::size_t>(r)]) << r;
        EXPECT_EQ(screen.byteAt(39, 32 + r), font.glyph(0xBB)[static_cast<std::size_t>(r)]) << r;
        EXPECT_EQ(screen.byteAt(8, 74 + r), font.glyph(0xC8)[static_cast<std::size_t>(r)]) << r;
        EXPECT_EQ(screen.byteAt(39, 74 + r), font.glyph(0xBC)[static_cast<std::size_t>(r)]) << r;
    }
    for (int y = 31; y < 90; ++y) {
        EXPECT_EQ(screen.byteAt(7, y), 0) << y;
        EXPECT_EQ(screen.byteAt(40, y), 0) << y;
    }
    for (int column = 8; column < 40; ++column) {
        EXPECT_EQ(screen.byteAt(column, 31), 0) << column;
        EXPECT_EQ(screen.byteAt(column, 88), 0) << column;
    }
}

TEST(ShowBox, LinesFollowTheHeightOfTheCurrentFont) {
    Screen screen;
    System& s = screen.system();
    // The font has to be chosen before the box is drawn, because its height sets the line step:
    // the four runs start at 10, 18, 26 and 34.
    s.fonts.currentFont = 1;
    setTextCursor(s, 8, 10, 0);
    showBox(s, "A\nBC");
    ASSERT_EQ(screen.trace.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(screen.trace[i].x, 8);
        EXPECT_EQ(screen.trace[i].y, 10 + 8 * static_cast<int>(i));
    }
    EXPECT_EQ(screen.trace[1].text, "\xBA A  \xBA");
    // The font's eight rows and no more: the bottom border's last row is line 41.
    EXPECT_EQ(screen.byteAt(1, 41), s.fonts.slots[1].glyph(0xC8)[7]);
    EXPECT_EQ(screen.byteAt(2, 42), 0);
}

TEST(ShowText, ControlCharactersMoveTheCursor) {
    struct Case {
        const char* name;
        TextCursor start;
        std::string text;
        std::vector<Traced> expected;
        int endX;
        int endY;
    };
    // In the first case AB ends at x 116, the return goes back to 64, C moves on to 72, and the
    // line feed changes y alone, from 20 to 34, so D lands at 72. The tilde makes 1 + 28 + 1 cells
    // in a single run, hence the end at 240. The zero byte case gives its length, as a plain
    // literal would already stop at the zero.
    const std::vector<Case> cases = {
        {"carriage return to the margin, line feed one line down",
         {100, 20, 64},
         "AB\rC\nD",
         {{100, 20, "AB"}, {64, 20, "C"}, {72, 34, "D"}},
         80,
         34},
        {"tilde draws 28 blanks", {0, 0, 0}, "A~B", {{0, 0, "A" + repeat(' ', 28) + "B"}}, 240, 0},
        {"the text ends at a zero byte",
         {0, 0, 0},
         std::string("AB\0CD", 5),
         {{0, 0, "AB"}},
         16,
         0},
        {"reminder below the starting line",
         {64, 32, 64},
         "\r\nPress / for the menu\r\n",
         {{64, 46, "Press / for the menu"}},
         64,
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen per case, so that no runs or cursor position carry over from the case
        // before.
        Screen screen;
        System& s = screen.system();
        setTextCursor(s, c.start.x, c.start.y, c.start.leftMargin);
        showText(s, c.text);
        EXPECT_EQ(screen.trace, c.expected);
        EXPECT_EQ(s.text.x, c.endX);
        EXPECT_EQ(s.text.y, c.endY);
    }
}

// Here the line feed comes before the return, which shows that the order doesn't matter and that
// neither leaves an empty run in the trace.
TEST(ShowText, LineFeedInTheEightRowFontMovesEightLines) {
    Screen screen;
    System& s = screen.system();
    s.fonts.currentFont = 1;
    setTextCursor(s, 0, 100, 0);
    showText(s, "X\n\rY");
    const std::vector<Traced> expected = {{0, 100, "X"}, {0, 108, "Y"}};
    EXPECT_EQ(screen.trace, expected);
}

// The cell count alone decides the width: longer text is cut, shorter text is filled up, and
// characters behind a zero byte become blanks. With zero cells nothing is drawn and the cursor
// stays.
TEST(DrawChars, FillsTheCellsWithTheTextAndThenBlanks) {
    struct Case {
        std::string text;
        int cells;
        std::vector<Traced> expected;
    };
    const std::vector<Case> cases = {
        {std::string("AB\0CD", 5), 5, {{24, 7, "AB   "}}},
        {"ABCDEF", 3, {{24, 7, "ABC"}}},
        {"", 2, {{24, 7, "  "}}},
        {"A", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Screen screen;
        System& s = screen.system();
        setTextCursor(s, 24, 7, 0);
        drawChars(s, c.text, c.cells);
        EXPECT_EQ(screen.trace, c.expected);
        // The cursor advances by the cells asked for, not by the length of the text: two cells of
        // empty text still move it from 24 to 40.
        EXPECT_EQ(s.text.x, 24 + 8 * c.cells);
    }
    Screen screen;
    setTextCursor(screen.system(), 8, 0, 0);
    drawBlanks(screen.system(), 3);
    EXPECT_EQ(screen.trace, (std::vector<Traced>{{8, 0, "   "}}));
    EXPECT_EQ(screen.system().text.x, 32);
}

TEST(InvertCells, ExclusiveOrsSolidBlocksAndLeavesCursorAndAttribute) {
    Screen screen;
    System& s = screen.system();
    setTextCursor(s, 64, 100, 0);
    drawChars(s, "AB", 2);
    // Saves the 14 rows of both cells, two bytes per row. The later loops must walk in the same
    // order, because they share one running index.
    std::vector<std::uint8_t> before;
    for (int y = 100; y < 114; ++y) {
        for (int column = 8; column < 10; ++column) before.push_back(screen.byteAt(column, y));
    }

    s.settings.setTextAttribute(3);
    // Drawing AB left the cursor at 80, so it is put back on the first cell. The attribute is set
    // to 3 beforehand to show that inverting restores it.
    setTextCursor(s, 64, 100, 0);
    invertCells(s, 2);
    EXPECT_EQ(s.text.x, 64);
    EXPECT_EQ(s.settings.textAttribute(), 3);
    std::size_t i = 0;
    for (int y = 100; y < 114; ++y) {
        for (int column = 8; column < 10; ++column, ++i) {
            // The complement is computed as an int and must be cut back to eight bits before the
            // comparison.
            EXPECT_EQ(screen.byteAt(column, y), static_cast<std::uint8_t>(~before[i])) << y;
        }
    }
    // Needs no new cursor position, as the first call left it in place. Inverting twice brings the
    // original pels back.
    invertCells(s, 2);
    i = 0;
    for (int y = 100; y < 114; ++y) {
        for (int column = 8; column < 10; ++column, ++i)
            EXPECT_EQ(screen.byteAt(column, y), before[i]) << y;
    }
    EXPECT_EQ(screen.trace.back(), (Traced{64, 100, "\xDB\xDB"}));
}

TEST(SettingChanged, ShowsTitleAndValueInTheirFieldsThenEndsTheCommand) {
    Screen screen;
    System& s = screen.system();
    // The key must be queued before the call, which waits for one and then leaves by throwing.
    // Taking the speaker events here drops earlier tones, so those checked at the end belong to
    // this call.
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x1C0D));
    screen.t.machine().speaker().takeEvents();
    // Both texts are longer than their fields: the value is cut at 28, the title at 38.
    EXPECT_THROW(settingChanged(s, "0123456789012345678901234567890123456789XYZ",
                                "Scale set to QUAD and much more"),
                 EndCommand);

    // Guards the slice below, which would run past the end of a shorter trace. Runs after the
    // sixth are not compared.
    ASSERT_GE(screen.trace.size(), 6u);
    const std::vector<Traced> panel(screen.trace.begin(), screen.trace.begin() + 6);
    const std::vector<Traced> expected = {
        {64, 48, "\xC9" + repeat('\xCD', 49) + "\xBB"},
        {64, 62, "\xBA    The default setting has been changed         \xBA"},
        {64, 76, "\xBA      TO: Scale set to QUAD and much m           \xBA"},
        {64, 90, "\xBA 01234567890123456789012345678901234567          \xBA"},
        {64, 104, "\xBA          PRESS ANY KEY TO CONTINUE              \xBA"},
        {64, 118, "\xC8" + repeat('\xCD', 49) + "\xBC"},
    };
    EXPECT_EQ(panel, expected);
    EXPECT_EQ(screen.t.machine().keyboard().waiting(), 0u);
    EXPECT_EQ(s.text.leftMargin, 0);
    const auto tones = screen.t.machine().speaker().takeEvents();
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones.back().frequencyHz, 750u);  // a blip ends on its highest tone
}

// The prompt starts with 1 already in its field, so typing 7 gives 17. The key that ends the
// input, here Enter, is returned.
TEST(AskPage, PresetsOneAndEditsBehindIt) {
    Screen screen;
    System& s = screen.system();
    ASSERT_TRUE(screen.t.machine().keyboard().push('7'));
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x1C0D));
    const KeyEvent end = askPage(s);
    EXPECT_EQ(end.code, 0x1C0D);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.files.fileSpec.data())), "17");

    ASSERT_GE(screen.trace.size(), 4u);
    EXPECT_EQ(screen.trace[0], (Traced{0, 15, "\xC9" + repeat('\xCD', 18) + "\xBB"}));
    EXPECT_EQ(screen.trace[1], (Traced{0, 29, "\xBA Enter Page:      \xBA"}));
    // The field lies inside the panel right after "Enter Page: ".
    bool fieldSeen = false;
    // The border, a blank and the twelve characters of the label fill 14 cells, which puts the
    // field at x 112. A run counts if it begins with 1, whatever follows in the field.
    for (const Traced& t : screen.trace)
        fieldSeen |= t.x == 112 && t.y == 29 && t.text.rfind("1", 0) == 0;
    EXPECT_TRUE(fieldSeen);
}

// The three keys are used up in order, so the first Esc closes the help and the second reaches the
// prompt, which returns it.
TEST(AskPage, F1OpensHelpThenStartsThePromptOver) {
    Screen screen;
    System& s = screen.system();
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x3B00));  // F1: the help viewer...
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x011B));  // ...left with Esc
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x011B));  // Esc ends the prompt
    const KeyEvent end = askPage(s);
    EXPECT_EQ(end.code, 0x011B);
    int frames = 0;
    // Counts top left corners at the prompt's position; two of them mean that the panel was drawn
    // again after the help.
    for (const Traced& t : screen.trace)
        frames += t.x == 0 && t.y == 15 && t.text[0] == '\xC9' ? 1 : 0;
    EXPECT_EQ(frames, 2);
}

}  // namespace
}  // namespace talven
