// The help-text area of the help viewer and the version panel.

#include "ui/help_texts.h"

#include <cstddef>

#include "ui/help.h"

namespace talven::help {

namespace {

// The index picture: a double frame with three boxed vertical labels down each side (CURS,
// RANG, MENU on the left; FILE, QUIT, KEYS on the right), each label one column further left
// than the one above it, and 56 blank cells in the middle of lines 1 to 20 for the topic text.
constexpr char kIndexPicture[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r"
    "\n"
    "\xBA      ~~     \xBA\r\n"
    "\xBA  \xDA\xC4\xBF ~~  \xDA\xC4\xBF\xBA\r\n"
    "\xBA  \xB3"
    "C\xB3 ~~  \xB3"
    "F\xB3\xBA\r\n"
    "\xBA  \xB3U\xB3 ~~  \xB3I\xB3\xBA\r\n"
    "\xBA  \xB3R\xB3 ~~  \xB3L\xB3\xBA\r\n"
    "\xBA  \xB3S\xB3 ~~  \xB3"
    "E\xB3\xBA\r\n"
    "\xBA  \xC0\xC4\xD9 ~~  \xC0\xC4\xD9\xBA\r\n"
    "\xBA \xDA\xC4\xBF  ~~ \xDA\xC4\xBF \xBA\r\n"
    "\xBA \xB3R\xB3  ~~ \xB3Q\xB3 \xBA\r\n"
    "\xBA \xB3"
    "A\xB3  ~~ \xB3U\xB3 \xBA\r\n"
    "\xBA \xB3N\xB3  ~~ \xB3I\xB3 \xBA\r\n"
    "\xBA \xB3G\xB3  ~~ \xB3T\xB3 \xBA\r\n"
    "\xBA \xC0\xC4\xD9  ~~ \xC0\xC4\xD9 \xBA\r\n"
    "\xBA\xDA\xC4\xBF   ~~\xDA\xC4\xBF  \xBA\r\n"
    "\xBA\xB3M\xB3   ~~\xB3K\xB3  \xBA\r\n"
    "\xBA\xB3"
    "E\xB3   ~~\xB3"
    "E\xB3  \xBA\r\n"
    "\xBA\xB3N\xB3   ~~\xB3Y\xB3  \xBA\r\n"
    "\xBA\xB3U\xB3   ~~\xB3S\xB3  \xBA\r\n"
    "\xBA\xC0\xC4\xD9   ~~\xC0\xC4\xD9  \xBA\r\n"
    "\xBA      ~~     \xBA\r\n"
    "\xBA      ~~     \xBA\r\n"
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";

using TopicText = std::array<std::string_view, kTextLines>;

// View mode keys (CURS).
constexpr TopicText kViewModeText{{
    "       VIEW MODE CURSOR CONTROLS HELP PANEL",
    "",
    " The Cursor controls on the numeric keypad control the",
    " movement of picture on the screen whenever the menu",
    " is not visible. The keys have the following functions:",
    "   \x18"
    "  -  The up key moves you up through the picture.",
    "         It moves the picture down.",
    "   \x19"
    "  -  The down key is the opposite of the up key.",
    "   \x1B"
    "  -  The left key moves you through the picture",
    "         towards the left (the picture moves right).",
    "   \x1A"
    "  -  The right key is the opposite of the left key.",
    " Home -  The home key moves to the upper left corner",
    "  End -  The End key moves to the lower right corner",
    " PgUp -  Moves up in chunks.",
    " PgDn -  Moves down in chunks.",
    " Ctrl -  The Ctrl key along with left and right moves",
    "         to the left or right margin.",
    " Esc, / and F9 get the menu back. Alt-L is Line drawing.",
    "Alt-G - Turns on the GRID.  Alt-T - Enters \"TYPE\" mode.",
    "Alt-F1 - Alt-F4 & Alt-F10 -Font selection while typing.",
}};

// Range setting (RANG).
constexpr TopicText kRangeText{{
    "               SETTING RANGE HELP PANEL",
    "",
    " Many functions require that a range be set to select",
    " an area of the screen. You will be shown a pointer and",
    " you will have to move it around. Some DRAW functions",
    " don't need a range but just want you to point. The tip",
    " of the finger is the point that counts. Move the finger",
    " by using the cursor controls. If you try to move out of",
    " the range of the page TALVEN will make a blop sound.",
    " Using the shift and the right and left arrows will let",
    " the finger move only one dot at a time for very fine",
    " movements. (Draw only). The F2 key selects the entire",
    " picture. The F7 key will move you to the last starting",
    " range selected and the F8 key will move you to the last",
    " ending range selected. The Esc key exits. The Del key",
    " will toggle the floating range feature.",
    " Move the finger to the start of the range and then",
    " anchor the finger by pressing enter or \".\". As you move",
    " the finger to select the range the area selected will",
    " be highlighted. Press enter to make the selection.",
}};

// Menus (MENU).
constexpr TopicText kMenuText{{
    "               MENU SELECTION HELP PANEL",
    "",
    " TALVEN uses a menu \"tree\" for selection of its options.",
    " You may traverse the tree by moving the left and right",
    " arrows to the selection you want. The selection will be",
    " highlighted and a short description of the funtion will",
    " be displayed under the menu. Press the return key to",
    " select this item. Most of the time you will be shown",
    " another menu, but if you are at the bottom of the tree",
    " TALVEN will do what you have asked it to do. You may",
    " use the Esc key to back out of wherever you are. If you",
    " back out too far you will get into VIEW mode. You may",
    " press the / key or F9 or Esc to get the menu back.",
    " Once you learn your way through the menus you can use",
    " the first letter of the selection instead of the arrows",
    " and the return key. This is much faster. The F10 key",
    " is the quick way out of the menus and into the VIEW",
    " MODE. In the future comprehensive help on each menu",
    " item will be available.",
    "",
}};

// File names (FILE).
constexpr TopicText kFileNameText{{
    "             FILE NAME        HELP PANEL",
    "",
    " In order to load or save files you have to enter a file",
    " name. TALVEN will do a quick DIR on the current drive",
    " and directory to help you out by showing you what is",
    " there. You do not have to enter the extension if it is",
    " the default extension. For PC paintbrush you do have to",
    " enter .PCC if you want the file with that extension",
    " instead of .PCX. For PC PAINT+ use the CGA BLOAD to get",
    " the file but use the .PIC extension instead of .BAS.",
    " A file name can be its first name, or first name +",
    " extension or it can be the full disk and path name of",
    " the file. If a file has no extension just follow the",
    " filename with a dot (.) to tell TALVEN not to use the",
    " default extension. For listing files, do it exactly as",
    " if you were doing a dir command. For changing disks and",
    " directories enter the new disk and path as though you",
    " were entering a CHDIR command or changing default",
    " disks. TALVEN will change directories and disks, but",
    " forgets where you came from.",
}};

// The function keys (QUIT and KEYS).
constexpr TopicText kFunctionKeysText{{
    "             FUNCTION KEYS    HELP PANEL",
    "",
    " Function keys are used in VIEW, MENU and RANGE modes",
    " to speed up certain things. Some modes don't use all of",
    " the function keys (yet). These are some functions and",
    " when they are active:",
    "   F1 - HELP. Always active. (except in help.)",
    "   F2 - SELECT WHOLE PICTURE. RANGE mode only.",
    "   F3 - TOGGLE COLORS. VIEW mode only.",
    "   F4 - TOGGLE PALETTE. VIEW mode only.",
    "   F5 - CGA High Resolution black and white.",
    "   F6 - CGA Medium Resolution color.",
    "   F7 - Last start range. RANGE mode only.",
    "   F8 - Last ending range. RANGE mode only.",
    "   F9 - Get menu. View mode only.",
    "   F10 - Exit or return to view mode.",
    " Ctrl-Break stops anything. mode.",
    " Alt-1 to Alt-9 are keyboard macros.",
    " Alt-G will toggle the grid. Del toggles floating range.",
    " Alt-C will clear the screen when in range mode.",
}};

// A topic: its label in the index picture and its text.
struct Topic {
    // The row's own number, kept so that inTopicOrder can compare it with the row's position.
    // Lookups go by position and do not read it.
    HelpTopic topic = kHelpViewMode;
    TopicLabel label;
    // Points to one of the constant texts above, which last as long as the program. A row has to
    // set it, because textsFitTheMiddle and topicText follow the pointer without a null test. Two
    // rows may share a text, as QUIT and KEYS do.
    const TopicText* text = nullptr;
};

// In topic order, which is the order of the labels: down the left side, then down the right.
constexpr std::array<Topic, kTopics> kTopicTable = {{
    {kHelpViewMode, {.letter = 'C', .markerX = 80, .markerY = 24}, &kViewModeText},
    {kHelpRange, {.letter = 'R', .markerX = 72, .markerY = 72}, &kRangeText},
    {kHelpMenus, {.letter = 'M', .markerX = 64, .markerY = 120}, &kMenuText},
    {kHelpFileNames, {.letter = 'F', .markerX = 576, .markerY = 24}, &kFileNameText},
    // QUIT has no letter of its own and shows the function keys' text.
    {kHelpQuit, {.letter = '\0', .markerX = 568, .markerY = 72}, &kFunctionKeysText},
    {kHelpFunctionKeys, {.letter = 'K', .markerX = 560, .markerY = 120}, &kFunctionKeysText},
}};

// Compares the number in a row with the row's index, at compile time. Swapping the rows for topics
// 1 and 2 would make it false at index 1, where the number found would be 2.
constexpr bool inTopicOrder() {
    for (std::size_t i = 0; i < kTopicTable.size(); ++i) {
        if (static_cast<std::size_t>(kTopicTable[i].topic) != i) return false;
    }
    return true;
}
// topicText and topicLabel use the topic number directly as an index, so a misplaced row would
// show another topic's text and marker. The second condition ties the table size to the last
// topic, 5 + 1 = 6. A row left out at the end would be filled with defaults, and its topic 0 would
// fail the order test. A new topic therefore needs an enumerator, a row at the same place and a
// larger kTopics together.
static_assert(inTopicOrder() && kTopics == kHelpFunctionKeys + 1);

// Measures the texts through the table, so a text is checked once a row points to it, and one
// shared by two rows is measured twice.
constexpr bool textsFitTheMiddle() {
    for (const Topic& t : kTopicTable) {
        for (std::string_view line : *t.text) {
            // The strings hold one byte for each code page 437 character, so the size in bytes is
            // also the number of cells. An arrow such as \x18 counts as one, and the view-mode
            // title, with its 7 leading blanks, comes to 43. An empty line has size 0 and passes.
            if (line.size() > static_cast<std::size_t>(kTextCells)) return false;
        }
    }
    return true;
}
// drawTopicText hands kTextCells to drawChars with each line, so a longer text line must stop the
// build here rather than reach the viewer.
static_assert(textsFitTheMiddle());

// The lines are parted by a bare line feed, as in the other texts given to showBox, while the
// index picture, drawn with showText, uses a carriage return and a line feed. The last line has no
// line feed after it. The release number is plain text and has to be edited by hand.
constexpr char kVersionPanel[] =
    "   TALVEN monochrome bitmap workbench\n"
    "Release 0.1              Press F1 for HELP";

}  // namespace

// The view is made from a zero-terminated array, so its length ends before the terminator, and no
// zero byte may be put inside the picture. The array is static, so a caller may keep the view.
std::string_view indexPicture() {
    return kIndexPicture;
}

// The topic must lie between 0 and kTopics - 1: the index is not checked, and a negative number
// would become a huge one in the conversion. showHelp keeps to this by calling wrapTopic before
// the viewer starts, and the key loop wraps each move. The reference is to constant data and stays
// valid. Topics 4 and 5 give the same array.
const std::array<std::string_view, kTextLines>& topicText(int topic) {
    return *kTopicTable[static_cast<std::size_t>(topic)].text;
}

// Needs the same range as topicText. The letter may be zero, as it is for QUIT, so a caller that
// compares letters has to test for that first, as topicOfLetter does.
const TopicLabel& topicLabel(int topic) {
    return kTopicTable[static_cast<std::size_t>(topic)].label;
}

// Like the index picture, this is a view of static text that stays valid after the call, with the
// terminating zero left out of its length.
std::string_view versionPanel() {
    return kVersionPanel;
}

}  // namespace talven::help
