/*
 * Runs the list picker against a scripted machine and checks the entry it returns, the texts it
 * draws and the pick it remembers. Keys, mouse motion and button presses are queued first, then
 * used up until one of them ends the list, so a test has to queue its ending before the call.
 * Entries fill the grid nine to a column, so an entry's index is 9 × column + row, and the
 * expected numbers rest on that. The remembered pick lives in the System and decides where the
 * next list opens, so tests of single moves build a new bench for each case.
 */
#include "ui/list_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alter/alteration_list.h"
#include "core/system.h"
#include "draw/fill_patterns.h"
#include "shell/display_commands.h"
#include "support/screen_script.h"

namespace talven {
namespace {

using namespace test::bios;
using test::boxLine;
using test::padded;

// The lists the system shows, each from its owner.
const PickList& listOf(ListKind kind) {
    switch (kind) {
        case ListKind::Video:
            return videoList();
        case ListKind::FillPattern:
            return fillPatternList();
        case ListKind::ImageAlteration:
            break;
    }
    return alterationList();
}

// A picker on a VGA screen or a CGA one, its texts recorded and its input scripted.
struct PickerBench : test::ScreenScript {
    using ScreenScript::ScreenScript;
    // The descriptions drawn on the description line, in order.
    std::vector<std::string> descriptions() const { return textsAt(48, 5 * lineHeight); }
};

TEST(ListPicker, DrawsHeaderGridDescriptionAndHighlightInTheMenuFont) {
    for (std::uint8_t mode : {std::uint8_t{0x12}, std::uint8_t{0x06}}) {
        SCOPED_TRACE(int{mode});
        PickerBench bench(mode);
        const int lh = bench.lineHeight;
        bench.keys({kEsc});
        EXPECT_EQ(pickEntry(bench.system(), listOf(ListKind::Video)), std::nullopt);
        EXPECT_EQ(bench.system().fonts.currentFont, mode <= 6 ? 1 : 0);

        // A grid row is four cells of 14 characters with the name one blank in, so columns 1, 15,
        // 29 and 43 hold entries 0, 9, 18 and 27.
        std::string row0(56, ' ');
        row0.replace(1, 5, "AMDEK");
        row0.replace(15, 9, "EGA COLOR");
        row0.replace(29, 6, "MAXXON");
        row0.replace(43, 3, "VGA");
        // Row 8 holds entries 8, 17 and 26. The fourth cell would be entry 35, but the video list
        // ends at 30, so it stays blank.
        std::string row8(56, ' ');
        row8.replace(1, 8, "EGA Mono");
        row8.replace(15, 5, "LOGIX");
        row8.replace(29, 5, "TSENG");

        const auto& tr = bench.trace;
        ASSERT_EQ(tr.size(), 5u + 11u + 2u);
        EXPECT_EQ(tr[0].x, 112);
        EXPECT_EQ(tr[0].y, 0);
        EXPECT_EQ(tr[1].text, boxLine("          VIDEO CARD SELECTION", 38));
        EXPECT_EQ(tr[1].y, lh);
        EXPECT_EQ(tr[2].text, boxLine("  Select a Function and Press Enter", 38));
        EXPECT_EQ(tr[3].text, boxLine("        Press Esc to exit", 38));
        EXPECT_EQ(tr[5].x, 48);
        EXPECT_EQ(tr[5].y, 6 * lh);
        EXPECT_EQ(tr[6].text, boxLine(row0, 56));
        EXPECT_EQ(tr[6].y, 7 * lh);
        EXPECT_EQ(tr[14].text, boxLine(row8, 56));
        EXPECT_EQ(tr[16].x, 48);
        EXPECT_EQ(tr[16].y, 5 * lh);
        EXPECT_EQ(tr[16].text, padded("AMDEK or WYSE 1280 black and white 640x400 mode", 74));
        EXPECT_EQ(tr[17].x, 64);
        EXPECT_EQ(tr[17].y, 7 * lh);
        EXPECT_EQ(tr[17].text, std::string(13, '\xDB'));
    }
}

TEST(ListPicker, TitlesOfTheThreeLists) {
    const std::pair<ListKind, const char*> cases[] = {
        {ListKind::Video, "          VIDEO CARD SELECTION"},
        {ListKind::FillPattern, "           COLOR FILL PATTERN"},
        {ListKind::ImageAlteration, "            IMAGE ALTERATION"},
    };
    for (auto [kind, title] : cases) {
        PickerBench bench;
        bench.keys({kEsc});
        pickEntry(bench.system(), listOf(kind));
        EXPECT_EQ(bench.system().picker.listKind, kind);
        ASSERT_GT(bench.trace.size(), 1u);
        EXPECT_EQ(bench.trace[1].text, boxLine(title, 38));
    }
}

struct MoveCase {
    const char* name;
    ListKind kind;
    std::vector<std::uint16_t> keys;  // Enter follows
    int picked;
};

// Left from entry 0 asks for column -1, row 0, which wraps to column 3, entry 27. Right from entry
// 35 asks for column 4, row 8, which wraps to 8. Right twice in the fill patterns asks for 9 and
// then 18, and 18 is pulled back to 17, the last entry.
TEST(ListPicker, CursorKeysMoveWrapAndStayInsideTheList) {
    const std::vector<MoveCase> cases = {
        {"End on the full list is its last entry, WIDEN", ListKind::ImageAlteration, {kEnd}, 35},
        {"Right from BLACK is HERRING", ListKind::FillPattern, {kRight}, 9},
        {"Right into the empty third column walks back to WHITE",
         ListKind::FillPattern,
         {kRight, kRight},
         17},
        {"Down past the last entry stays on it", ListKind::FillPattern, {kEnd, kDown}, 17},
        {"Left from the first column wraps to the last one", ListKind::Video, {kLeft}, 27},
        {"Up from the first entry wraps to the list's end", ListKind::Video, {kUp}, 30},
        {"Up from BLACK backs up to WHITE", ListKind::FillPattern, {kUp}, 17},
        {"Down past row 8 goes on in the next column",
         ListKind::Video,
         {kEnd, kHome, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown},
         9},
        {"PgDn is the top of the next column", ListKind::Video, {kDown, kPgDn}, 9},
        {"PgDn from the last column wraps to the first",
         ListKind::Video,
         {kPgDn, kPgDn, kPgDn, kPgDn},
         0},
        {"PgUp is the top of the column", ListKind::Video, {kEnd, kPgUp}, 27},
        {"Right from the last column wraps", ListKind::ImageAlteration, {kEnd, kRight}, 8},
        {"End on the video list backs up to its last entry", ListKind::Video, {kEnd}, 30},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        PickerBench bench;
        bench.keys(c.keys);
        bench.keys({kEnter});
        EXPECT_EQ(pickEntry(bench.system(), listOf(c.kind)), c.picked);
        EXPECT_EQ(bench.system().picker.lastPick, c.picked);
        // An empty script proves that the picker used the Enter too and did not return on an
        // earlier key.
        EXPECT_TRUE(bench.script.empty());
    }
}

// The search looks at the names in the grid, not at the descriptions: H reaches the entry
// described as Fish Bone pattern. It starts after the highlighted entry, goes round the end and
// treats both cases alike. When no other entry matches, nothing is redrawn.
TEST(ListPicker, LettersJumpToTheNextNameWithThatLetter) {
    struct Case {
        const char* name;
        ListKind kind;
        // BIOS key words: scan code in the high byte, character in the low one, so 0x2348 is H and
        // 0x2368 is h.
        std::vector<std::uint16_t> keys;
        std::vector<std::string> shown;  // after the first description
    };
    const std::vector<Case> cases = {
        {"H cycles through the H patterns",
         ListKind::FillPattern,
         {0x2348, 0x2348, 0x2368, 0x2348, 0x2348},
         {"Fish Bone pattern", "Happy Faces", "Honeycomb", "Horizontal lines",
          "Fish Bone pattern"}},
        {"L from the top of the image list",
         ListKind::ImageAlteration,
         {0x264C, 0x264C, 0x264C, 0x266C},
         {"Line by line eliminates all but new information",
          "Skew 1 vertical dot per horizonatal dot to left",
          "Skew 2 vertical dots for 1 horizontal dot to left",
          "Skew 1 vertical dot for 2 horizontal dots to left"}},
        {"a letter only the highlighted entry has does nothing",
         ListKind::FillPattern,
         {0x4F00, 0x1157},  // End (WHITE), W
         {"Solid white"}},
        {"a letter no entry has and other characters do nothing",
         ListKind::Video,
         {0x2C5A, 0x0231, 0x0D2B, 0x3B00},  // Z, 1, +, F1
         {}},
        {"the search wraps past the end",
         ListKind::Video,
         {0x4F00, 0x1E41},  // End (the last VIDEO 7 row), A
         {"Video 7 Fastwrite, VRAM 800*600", "AMDEK or WYSE 1280 black and white 640x400 mode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerBench bench;
        bench.keys(c.keys);
        bench.keys({kEsc});
        EXPECT_EQ(pickEntry(bench.system(), listOf(c.kind)), std::nullopt);
        std::vector<std::string> shown = bench.descriptions();
        ASSERT_FALSE(shown.empty());
        // The description drawn on opening belongs to no key; without it the rest is one text for
        // each key that moved the highlight.
        shown.erase(shown.begin());
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(ListPicker, LastPickIsSharedByTheListsAndBroughtIntoEach) {
    PickerBench bench;
    System& s = bench.system();
    // THIN, entry 30 of the image list.
    bench.keys({kEnd, kUp, kUp, kUp, kUp, kUp, kEnter});
    EXPECT_EQ(pickEntry(s, listOf(ListKind::ImageAlteration)), 30);
    // Esc leaves the remembered pick alone.
    bench.keys({kDown, kEsc});
    EXPECT_EQ(pickEntry(s, listOf(ListKind::Video)), std::nullopt);
    EXPECT_EQ(s.picker.lastPick, 30);
    // The fill pattern list has 18 entries: the highlight starts on its last, WHITE.
    bench.trace.clear();
    bench.keys({kEnter});
    EXPECT_EQ(pickEntry(s, listOf(ListKind::FillPattern)), 17);
    ASSERT_FALSE(bench.descriptions().empty());
    EXPECT_EQ(bench.descriptions().front(), "Solid white");
    // And entry 17 of the video list is LOGIX.
    bench.keys({kEnter});
    // The pick of 17 just made replaced 30, so the video list opens on 17 and Enter takes it
    // unmoved.
    EXPECT_EQ(pickEntry(s, listOf(ListKind::Video)), 17);
}

TEST(ListPicker, SlowMouseMotionIsIgnoredAndEarlierMotionDiscarded) {
    PickerBench bench;
    System& s = bench.system();
    s.start.mousePresent = true;
    // Motion made before the list appears is not acted on.
    s.machine.mouse().addMotion(40, 0);
    auto motion = [&](int h, int v) {
        // h and v are captured by value because the step runs later, inside pickEntry, when this
        // call's arguments are gone.
        bench.script.push_back([h, v](platform::Machine& m) { m.mouse().addMotion(h, v); });
    };
    motion(5, 0);   // slow: ignored
    motion(0, -6);  // slow: ignored
    // From entry 0, Right gives 9 and Down 10. Had the earlier motion of 40 or either slow step
    // counted, the pick would differ.
    motion(12, 0);  // Right
    motion(0, 12);  // Down
    bench.script.push_back(
        [](platform::Machine& m) { m.mouse().press(platform::MouseButton::Left); });
    EXPECT_EQ(pickEntry(s, listOf(ListKind::Video)), 10);  // EV-673

    // Both Shift keys held with a cursor key still move: only mouse motion is slow.
    bench.script.push_back([](platform::Machine& m) {
        m.keyboard().setShiftFlags(3);
        m.keyboard().push(kRight);
    });
    // The middle button ends the list as Esc does. The highlight opened on the last pick, 10, so
    // Right takes it to 19, the entry whose description is drawn last.
    bench.script.push_back(
        [](platform::Machine& m) { m.mouse().press(platform::MouseButton::Middle); });
    EXPECT_EQ(pickEntry(s, listOf(ListKind::Video)), std::nullopt);
    const std::vector<std::string> shown = bench.descriptions();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "MCGA PS/2 monochrome 640*400 mode 11h");
}

TEST(ListPicker, ActionsDecideWhetherTheListComesBack) {
    PickerBench bench;
    std::vector<int> ran;
    bench.keys({kDown, kEnter, kDown, kEnter});
    // The first run gets entry 1 and asks for the list again; the second list opens there, Down
    // moves to 2, and the action leaves. lastPick already holds the entry when the action runs.
    pickFromList(bench.system(), listOf(ListKind::FillPattern), [&](System& s, int entry) {
        ran.push_back(entry);
        EXPECT_EQ(s.picker.lastPick, entry);
        return ran.size() == 1 ? AfterPick::ShowAgain : AfterPick::Leave;
    });
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // The list came back with the highlight on the entry just run.
    const std::vector<std::string> shown = bench.descriptions();
    EXPECT_EQ(shown, (std::vector<std::string>{"Solid Black", "Bricklayers common bond",
                                               "Bricklayers common bond", "Crawling Bug"}));

    // Esc in the list runs nothing.
    ran.clear();
    bench.keys({kEsc});
    pickFromList(bench.system(), listOf(ListKind::FillPattern), [&](System&, int entry) {
        ran.push_back(entry);
        return AfterPick::Leave;
    });
    EXPECT_TRUE(ran.empty());
}

// The rows agree with one rule: take 9 × column + row modulo 36, then lower it to the last entry
// if the list is shorter. Column -1, row 4 gives -5, which wraps to 31. Column 3, row 5 of 31
// entries gives 32, lowered to 30. Column 3, row 9 gives 36, which wraps to 0 before the count
// matters.
TEST(ListPicker, NormalisationRules) {
    struct Case {
        int column, row, count, expected;
    };
    const Case cases[] = {
        {0, -1, 36, 35}, {0, 9, 36, 9},  {4, 0, 36, 0}, {-1, 4, 36, 31}, {2, 0, 18, 17},
        {3, 3, 18, 17},  {1, 9, 31, 18}, {3, 9, 31, 0}, {3, 5, 31, 30},  {0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalisePick(c.column, c.row, c.count), c.expected)
            << c.column << "," << c.row << " of " << c.count;
    }
}

}  // namespace
}  // namespace talven
