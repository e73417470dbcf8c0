/*
 * These tests run the help viewer on scripted keys and judge it by the texts it draws, which the
 * bench records with their positions. Picture lines, topic texts and marker cells are told apart
 * by column or character, so the checks depend on the viewer's exact layout. Keys must be queued
 * before the viewer is called, and a script has to end with one that leaves it. The last test
 * covers the version panel, which returns without a key.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/system.h"
#include "support/screen_script.h"

namespace talven {
namespace {

using namespace test::bios;

// The help viewer on a VGA screen, its texts recorded and its keys typed one at a time.
struct HelpBench : test::ScreenScript {
    using ScreenScript::ScreenScript;

    // The cells inverted an odd number of times: the marker left on the screen.
    std::set<std::pair<int, int>> markedCells() const {
        // Drawing the marker a second time on a cell inverts it back, so only the parity counts.
        // Down from MENU to FILE draws the cells at x 64 twice and those at x 576 once, which
        // leaves FILE marked.
        std::map<std::pair<int, int>, int> count;
        for (const test::TracedText& line : trace) {
            if (line.text == "\xDB") ++count[{line.x, line.y}];
        }
        std::set<std::pair<int, int>> marked;
        for (auto [cell, n] : count) {
            if (n % 2 == 1) marked.insert(cell);
        }
        return marked;
    }
    // The first line of every topic text drawn, in order.
    std::vector<std::string> titlesShown() const { return textsAt(104, 8); }
    // Column 48 is the left edge of the picture. Topic texts start at 104 and no marker column is
    // 48, so x alone picks out these lines.
    std::vector<test::TracedText> pictureLines() const {
        std::vector<test::TracedText> lines;
        for (const test::TracedText& line : trace) {
            if (line.x == 48) lines.push_back(line);
        }
        return lines;
    }
};

// The label places the viewer's marker covers, topic by topic.
const std::pair<int, int> kMarker[6] = {{80, 24},  {72, 72},  {64, 120},
                                        {576, 24}, {568, 72}, {560, 120}};
// Same order as kMarker; the index is the topic number, with 0 to 2 in the left column and 3 to 5
// in the right.
const char* const kLabels[6] = {"CURS", "RANG", "MENU", "FILE", "QUIT", "KEYS"};

// A marker is four cells high, one for each letter of the label. Topic 3 gives x 576 with y 24,
// 32, 40 and 48.
std::set<std::pair<int, int>> markerCells(int topic) {
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < 4; ++i) cells.insert({kMarker[topic].first, kMarker[topic].second + 8 * i});
    return cells;
}

// The leading blanks centre the titles and are part of the comparison. QUIT has no title: Enter on
// it leaves, and a viewer opened on it shows the KEYS text.
const std::string kViewTitle = "       VIEW MODE CURSOR CONTROLS HELP PANEL";
const std::string kRangeTitle = "               SETTING RANGE HELP PANEL";
const std::string kMenuTitle = "               MENU SELECTION HELP PANEL";
const std::string kFileTitle = "             FILE NAME        HELP PANEL";
const std::string kKeysTitle = "             FUNCTION KEYS    HELP PANEL";

constexpr std::uint16_t kF1 = 0x3B00;

// Letter keys as the keyboard gives them: scan code and character.
constexpr std::uint16_t letter(char c) {
    constexpr std::pair<char, std::uint8_t> kScans[] = {
        {'C', 0x2E}, {'R', 0x13}, {'M', 0x32}, {'F', 0x21}, {'K', 0x25}, {'Q', 0x10}, {'X', 0x2D}};
    // Upper case serves only to find the scan code; the character keeps its case. 'q' gives 0x1071
    // and 'Q' gives 0x1051.
    const char upper = c >= 'a' ? static_cast<char>(c - 32) : c;
    for (auto [key, scan] : kScans) {
        if (key == upper)
            return static_cast<std::uint16_t>(scan << 8 | static_cast<std::uint8_t>(c));
    }
    // A letter missing from the table comes back with scan code 0, so a new test letter needs an
    // entry to look like a real key press.
    return static_cast<std::uint8_t>(c);
}

TEST(HelpViewer, IndexPictureHasTheLabelsUnderTheMarkersAndABlankMiddle) {
    HelpBench bench;
    // A font other than the viewer's own, so that both the switch to font 1 and the return to this
    // one can be seen.
    bench.system().fonts.currentFont = 2;
    bench.keys({kEsc});
    showHelp(bench.system(), kHelpMenus);

    const std::vector<test::TracedText> lines = bench.pictureLines();
    ASSERT_EQ(lines.size(), 23u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Eight-pel lines: the viewer draws with font 1.
        EXPECT_EQ(lines[i].y, 8 * static_cast<int>(i));
        EXPECT_EQ(lines[i].text.size(), lines[0].text.size());
    }
    EXPECT_EQ(lines[0].text.front(), '\xC9');
    EXPECT_EQ(lines[0].text.back(), '\xBB');
    EXPECT_EQ(lines[22].text.front(), '\xC8');
    EXPECT_EQ(lines[22].text.back(), '\xBC');
    // The topic text's 56 cells from pel 104 are blank on lines 1 to 20.
    for (std::size_t i = 1; i <= 20; ++i) {
        // (104 - 48) / 8 = 7, so the blank part starts at the eighth character of the line.
        EXPECT_EQ(lines[i].text.substr((104 - 48) / 8, 56), std::string(56, ' ')) << i;
    }
    // Each label's letters lie one below the other under its marker cells.
    for (int topic = 0; topic < 6; ++topic) {
        for (int k = 0; k < 4; ++k) {
            const auto [x, y] = kMarker[topic];
            const std::string& line = lines[static_cast<std::size_t>(y / 8 + k)].text;
            EXPECT_EQ(line[static_cast<std::size_t>((x - 48) / 8)], kLabels[topic][k])
                << kLabels[topic] << " " << k;
        }
    }
    // The caller's font comes back.
    EXPECT_EQ(bench.system().fonts.currentFont, 2);
}

TEST(HelpViewer, TopicTextsArePaddedToTheMiddle) {
    HelpBench bench;
    bench.keys({letter('c'), letter('r'), letter('m'), letter('f'), letter('k'), kEsc});
    showHelp(bench.system(), kHelpViewMode);
    std::vector<test::TracedText> text;
    for (const test::TracedText& line : bench.trace) {
        if (line.x == 104) text.push_back(line);
    }
    // The opening text and one for each of the five letters, 20 lines apiece. Text n starts at
    // index n * 20: 0 and 1 are the cursor keys, 2 RANG, 3 MENU, 4 FILE and 5 KEYS.
    ASSERT_EQ(text.size(), 6u * 20u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(text[i].text.size(), 56u) << i;
        EXPECT_EQ(text[i].y, 8 + 8 * static_cast<int>(i % 20)) << i;
    }
    // The arrow glyphs of the view-mode keys, the MENU topic's blank 20th line.
    EXPECT_EQ(text[5].text.substr(0, 8), "   \x18  - ");
    EXPECT_EQ(text[10].text.substr(0, 8), "   \x1A  - ");
    EXPECT_EQ(text[19].text.substr(0, 20), "Alt-F1 - Alt-F4 & Al");
    EXPECT_EQ(text[3 * 20 + 19].text, std::string(56, ' '));
    EXPECT_EQ(text[2 * 20 + 17].text.substr(0, 42), " anchor the finger by pressing enter or \".");
    EXPECT_EQ(text[5 * 20 + 19].text.substr(0, 48),
              " Alt-C will clear the screen when in range mode.");
}

// `marked` is the topic left marked when the viewer returns. `shown` lists the titles in drawing
// order, beginning with the text drawn on opening, so a case without Enter or a letter has just
// one.
struct KeyCase {
    const char* name;
    int topic;
    std::vector<std::uint16_t> keys;  // must end the viewer
    int marked;
    std::vector<std::string> shown;
};

TEST(HelpViewer, KeysMoveTheMarkerLettersAndEnterShowText) {
    // Up and Down step through the six topics and wrap. Left and Right move by three, to the same
    // row of the other column: 1, 4, 1, 4. PgUp and PgDn go to the ends of the current column,
    // Home and End to topics 0 and 5. Moving draws no text, and Q leaves the marker where it was.
    const std::vector<KeyCase> cases = {
        {"Down from MENU is FILE; Enter shows it",
         kHelpMenus,
         {kDown, kEnter, kEsc},
         3,
         {kMenuTitle, kFileTitle}},
        {"Enter on QUIT leaves", kHelpMenus, {kDown, kDown, kEnter}, 4, {kMenuTitle}},
        {"Enter on KEYS shows the function keys",
         kHelpViewMode,
         {kEnd, kEnter, kEsc},
         5,
         {kViewTitle, kKeysTitle}},
        {"Q leaves on any topic", kHelpRange, {letter('Q')}, 1, {kRangeTitle}},
        {"q leaves too", kHelpFileNames, {kDown, letter('q')}, 4, {kFileTitle}},
        {"letters show their topic at once",
         kHelpViewMode,
         {letter('f'), letter('K'), letter('r'), kEsc},
         1,
         {kViewTitle, kFileTitle, kKeysTitle, kRangeTitle}},
        {"C and M",
         kHelpQuit,
         {letter('M'), letter('c'), kEsc},
         0,
         {kKeysTitle, kMenuTitle, kViewTitle}},
        {"Left and Right switch columns",
         kHelpRange,
         {kRight, kLeft, kLeft, kEsc},
         4,
         {kRangeTitle}},
        {"Up wraps to the last topic", kHelpViewMode, {kUp, kEsc}, 5, {kViewTitle}},
        {"Down wraps to the first", kHelpFunctionKeys, {kDown, kEsc}, 0, {kKeysTitle}},
        {"PgDn in the left column", kHelpViewMode, {kPgDn, kEsc}, 2, {kViewTitle}},
        {"PgUp in the right column", kHelpFunctionKeys, {kPgUp, kEsc}, 3, {kKeysTitle}},
        {"PgDn in the right column", kHelpFileNames, {kPgDn, kEsc}, 5, {kFileTitle}},
        {"PgUp in the left column", kHelpMenus, {kPgUp, kEsc}, 0, {kMenuTitle}},
        {"Home", kHelpFunctionKeys, {kHome, kEsc}, 0, {kKeysTitle}},
        {"Enter draws the same text again",
         kHelpRange,
         {kEnter, kEsc},
         1,
         {kRangeTitle, kRangeTitle}},
        {"other keys do nothing", kHelpMenus, {letter('X'), 0x0837, kF1, kEsc}, 2, {kMenuTitle}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HelpBench bench;
        bench.keys(c.keys);
        EXPECT_NO_THROW(showHelp(bench.system(), c.topic));
        // An empty script proves that the viewer took each key and did not leave before the last
        // one.
        EXPECT_TRUE(bench.script.empty());
        EXPECT_EQ(bench.markedCells(), markerCells(c.marked));
        EXPECT_EQ(bench.titlesShown(), c.shown);
        // The topic is also kept in the system after the viewer has returned.
        EXPECT_EQ(bench.system().picker.helpTopic, c.marked);
    }
}

TEST(HelpViewer, ViewModeHelpOpensOnTheCursorKeys) {
    HelpBench bench;
    bench.keys({kEsc});
    showViewModeHelp(bench.system());
    EXPECT_EQ(bench.titlesShown(), std::vector<std::string>{kViewTitle});
    EXPECT_EQ(bench.markedCells(), markerCells(0));
}

TEST(VersionCommand, ShowsThePanelBelowTheMenuAndReturns) {
    for (std::uint8_t mode : {std::uint8_t{0x12}, std::uint8_t{0x06}}) {
        SCOPED_TRACE(int{mode});
        HelpBench bench(mode);
        bench.system().fonts.currentFont = 2;
        versionCommand(bench.system());  // no key is read
        const int lh = mode <= 6 ? 8 : 14;
        // Unlike showHelp, the command does not bring back font 2; it leaves the font that suits
        // the mode, 8 pels high for mode 6 and 14 for mode 12h.
        EXPECT_EQ(bench.system().fonts.currentFont, mode <= 6 ? 1 : 0);
        ASSERT_EQ(bench.trace.size(), 4u);
        EXPECT_EQ(bench.trace[0].x, 128);
        EXPECT_EQ(bench.trace[0].y, 136);
        EXPECT_NE(bench.trace[1].text.find("TALVEN"), std::string::npos);
        // One line for the frame's top and one for the first text: y is 164 in mode 12h and 152 in
        // mode 6.
        EXPECT_EQ(bench.trace[2].y, 136 + 2 * lh);
        // The second line of the panel, without the frame and its padding.
        std::string second = bench.trace[2].text;
        second = second.substr(0, second.find_last_not_of(" \xBA") + 1);
        const std::string ending = "Press F1 for HELP";
        // Has to stop the test here, as the subtraction below would wrap around for a shorter line
        // and substr would throw.
        ASSERT_GE(second.size(), ending.size());
        EXPECT_EQ(second.substr(second.size() - ending.size()), ending);
    }
}

}  // namespace
}  // namespace talven
