// The directory browser, name entry and the disk error prompt on a whole running program over a
// temporary drive C. A command runs where the exit path starts (Alt-Q's before-exit hook),
// inside the menu's key read, so that its unwinds land on the menu loop's frames as a
// command's would; what it leaves behind is recorded there and read after the program ended.

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/file_access.h"
#include "core/system.h"
#include "files/directory_list.h"
#include "ui/keys.h"

namespace talven {
namespace {

using app::Engine;
using app::TextLogLine;

// Extended keys have their scan code in the high byte and zero in the low one, so none of these
// can be mistaken for a typed character.
constexpr std::uint16_t kPgUp = 0x4900;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kF9 = 0x4300;
constexpr std::uint16_t kF10 = 0x4400;
constexpr std::uint16_t kMouseDown = 0xFFFF;  // not a key: one mouse motion event downwards

// Compared with the console output as a whole, so one extra or missing line at the exit fails each
// test that checks it.
constexpr char kFarewell[] = "\r\nThank you for using TALVEN\r\nThanks!\r\n";

// Owns a directory for the life of the object and removes the whole tree with it. Copying is off
// because two owners would both delete the same path.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        // Two random numbers in the name keep test processes running at the same time out of each
        // other's directories.
        path_ = std::filesystem::temp_directory_path() /
                ("talven-files-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The overload with an error code is used so that a failed removal can't throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Dates a host file or directory 17 May 2003, noon (local time).
void setDate(const std::filesystem::path& path) {
    std::tm date{};
    // The year counts from 1900 and the month from 0, so 103 and 4 mean May 2003. With tm_isdst at
    // -1, mktime works out for itself whether summer time applies, and noon leaves the date hours
    // away from either midnight.
    date.tm_year = 2003 - 1900;
    date.tm_mon = 4;
    date.tm_mday = 17;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    const std::time_t when = std::mktime(&date);
    const utimbuf times{when, when};
    ::utime(path.c_str(), &times);
}

// A host file dated as setDate does, as the list shows it.
void writeHostFile(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::create_directories(path.parent_path());
    {
        // The inner block closes the stream before the date is set. A flush after setDate would
        // give the file the current time again, and the list lines expected by the tests would no
        // longer match.
        std::ofstream out(path, std::ios::binary);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }
    setDate(path);
}

std::string readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The full block character stands for inverted cells in the text log. browserScreen compares whole
// strings with this one, so the count must equal the width the browser inverts.
const std::string kHighlight = repeat("\u2588", 32);

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The list line of a host file written by writeHostFile.
std::string fileLine(std::string_view name, std::uint32_t size) {
    // A line is 13 cells of name, 8 of date, a blank and 8 of size set to the right, 30 in all:
    // "B.PCX" with 5 bytes gets eight blanks after the name and seven before the digit. It ends in
    // a digit, so trimming the drawn row takes nothing from it.
    char line[40];
    std::snprintf(line, sizeof line, "%-13s05/17/03 %8u", std::string(name).c_str(), size);
    return line;
}

// A list row nothing was drawn on since the panel.
const std::string kNotDrawn = "(not drawn)";

// The browser as the text log shows it.
struct BrowserScreen {
    bool shown = false;
    std::vector<std::string> panel;  // the framed lines, frame characters included
    std::vector<std::string> rows;   // the ten list rows (drawn blank ones empty), trimmed
    int highlighted = -1;            // the highlighted row, or -1
    std::string path;                // the path line, trimmed
};

// Rebuilds the screen from the log of drawn text. It looks backwards for the last panel, works out
// the line positions from that panel's own coordinates, and then replays everything drawn since,
// so a later drawing on a row replaces an earlier one.
BrowserScreen browserScreen(const std::vector<TextLogLine>& log) {
    BrowserScreen screen;
    // The panel last drawn: its first framed line and the "No Matching Files" line, the first
    // list row, four panel lines further down.
    std::size_t top = log.size();
    // The index is unsigned, so the test comes before the decrement; that way entry 0 is still
    // looked at and the loop ends without wrapping. If nothing matches, top keeps the log's size.
    for (std::size_t i = log.size(); i-- > 0;) {
        if (log[i].x == 64 && log[i].text.find("Use Up and Down Arrows") != std::string::npos) {
            top = i;
            break;
        }
    }
    // The frame's upper edge is read from the entry before the header, so a header at index 0
    // can't be used either.
    if (top == log.size() || top == 0) return screen;
    screen.shown = true;
    std::optional<int> firstRowY;
    // Panel lines are taken while entries follow one another at x 64; the first entry in another
    // column ends the panel.
    for (std::size_t i = top - 1; i < log.size() && log[i].x == 64; ++i) {
        screen.panel.push_back(log[i].text);
        if (log[i].text.find("No Matching Files") != std::string::npos) firstRowY = log[i].y;
    }
    if (!firstRowY) return screen;
    const int lineHeight = (*firstRowY - log[top].y) / 4;
    const int pathY = *firstRowY - 2 * lineHeight;
    // Rows start with the marker, not with empty strings, so that a row the browser drew blank can
    // be told from one it never touched.
    screen.rows.assign(10, kNotDrawn);
    std::vector<bool> inverted(10, false);
    for (std::size_t i = top; i < log.size(); ++i) {
        const TextLogLine& l = log[i];
        // Shorter texts at the same position are passed over, and the last long one wins, so an
        // edited path replaces the one shown before.
        if (l.x == 80 && l.y == pathY && l.text.size() >= 45) screen.path = rtrim(l.text);
        // List text is at x 128. Entries above the first row or between two row positions belong
        // to something else.
        if (l.x != 128 || l.y < *firstRowY || (l.y - *firstRowY) % lineHeight != 0) continue;
        const int row = (l.y - *firstRowY) / lineHeight;
        if (row >= 10) continue;
        // Highlighting works by inversion: drawing the bar a second time on a row takes it away
        // again. Only an odd number of bars since the row's text was last drawn leaves it
        // highlighted, and new text clears the state.
        if (l.text == kHighlight) {
            inverted[static_cast<std::size_t>(row)] = !inverted[static_cast<std::size_t>(row)];
        } else {
            screen.rows[static_cast<std::size_t>(row)] = rtrim(l.text);
            inverted[static_cast<std::size_t>(row)] = false;
        }
    }
    for (int row = 0; row < 10; ++row) {
        if (inverted[static_cast<std::size_t>(row)]) {
            // At most one row may be inverted. If the browser left an old bar standing, the test
            // fails here and the lower row is the one reported.
            EXPECT_EQ(screen.highlighted, -1) << "two rows highlighted";
            screen.highlighted = row;
        }
    }
    return screen;
}

// Counts log entries that contain the text, one per entry however often it occurs there. With from
// set to an earlier log size, only what was drawn after that moment counts.
std::size_t countLines(const std::vector<TextLogLine>& log, std::string_view text,
                       std::size_t from = 0) {
    std::size_t n = 0;
    for (std::size_t i = from; i < log.size(); ++i)
        n += log[i].text.find(text) != std::string::npos;
    return n;
}

// What a command left in the system, recorded on the system thread when it returned.
struct Outcome {
    // Stays false when the command is unwound instead of returning, which is how the disk error
    // tests tell an abandoned command from a finished one.
    bool returned = false;
    std::string fileSpec;
    char workDrive = 0;
    std::string workDir;
    std::uint16_t currentFile = 0;
};

std::string workDirOf(const System& s) {
    return std::string(s.files.workDir.data());
}

class FileScenario : public ::testing::Test {
protected:
    // Starts the program and, at the first key read of the root menu, runs `command`.
    void start(std::function<void(System&)> command,
               std::vector<platform::DriveMapping> moreDrives = {}) {
        platform::MachineConfig c;
        c.dos.drives = {platform::DriveMapping{'C', dir_.path()}};
        for (auto& d : moreDrives) c.dos.drives.push_back(std::move(d));
        c.clock = platform::ClockMode::Virtual;
        c.emsKB.reset();
        engine_ = std::make_unique<Engine>(c);
        // The command is copied into the hook because start() returns while it is still waiting
        // for keys. The lambdas of the tests capture their locals by reference, so those must live
        // until the program has ended.
        engine_->setBeforeExit([this, command](System& s) {
            // If the command unwinds, the lines after it are not run and the outcome keeps its
            // initial values.
            command(s);
            outcome_.returned = true;
            outcome_.fileSpec = std::string(fileSpecPath(s));
            outcome_.workDrive = s.files.workDrive;
            outcome_.workDir = workDirOf(s);
            outcome_.currentFile = s.files.currentFile;
        });
        engine_->start();
        // The first wait brings the program to the root menu. Alt-Q then starts the exit path,
        // whose hook runs the command, and the second wait ends with the command at its first key
        // read, so a test can look at the screen at once.
        ASSERT_TRUE(engine_->runToIdle());
        engine_->press(keycode::kAltQ);
        ASSERT_TRUE(engine_->runToIdle()) << engine_->failure();
    }
    // One key, and the system's answer to it.
    void tap(std::uint16_t code) {
        // The mouse value must be caught before press(), since it is no key code. Each tap of it
        // makes exactly one motion event, which the paging cases count on.
        if (code == kMouseDown) {
            engine_->machine().mouse().addMotion(0, 10);
        } else {
            engine_->press(code);
        }
        // Waiting here means that screen() and the next key find the whole answer to this one
        // already drawn.
        engine_->runToIdle();
    }
    void tapAll(std::initializer_list<std::uint16_t> codes) {
        for (std::uint16_t code : codes) tap(code);
    }
    // Control characters go the same way as letters, so a "\r" at the end of the text enters the
    // field and "\x1b" acts as Esc.
    void typeText(std::string_view text) {
        for (char c : text) tap(app::keyCodeForCharacter(c));
    }
    // Ends the program (the command has returned) and gives its outcome.
    const Outcome& finish() {
        // A command still waiting for keys (a fault the test found) is ended with Alt-Q.
        engine_->setExitWhenIdle(true);
        if (!engine_->finished()) engine_->press(keycode::kAltQ);
        EXPECT_EQ(engine_->waitForExit(), 0) << engine_->failure();
        // Every test that ends here also checks that the program left normally, with exit code 0
        // and its farewell text.
        EXPECT_EQ(engine_->consoleOutput(), kFarewell);
        return outcome_;
    }
    BrowserScreen screen() const { return browserScreen(engine_->textLog()); }
    // Fills up to ten rows with empty strings, so the rows after the listed files must have been
    // drawn blank. A row left untouched reads "(not drawn)" and doesn't match.
    std::vector<std::string> rowsOf(std::initializer_list<std::string> lines) {
        std::vector<std::string> rows(lines);
        rows.resize(10);
        return rows;
    }

    // Members are destroyed in reverse order, so the engine goes before the directory that its
    // drive C is mapped to.
    ScratchDir dir_;
    std::unique_ptr<Engine> engine_;
    Outcome outcome_;
};

std::string freeField(std::uint32_t kb) {
    char field[16];
    // The field has room for six digits and the modulo drops those above: 12,345,678 gives
    // "345678K", and 1,000,005 gives a 5 after five blanks.
    std::snprintf(field, sizeof field, "%6uK", kb % 1'000'000);
    return field;
}

std::uint32_t freeKB(System& s) {
    const auto space = s.machine.dos().freeSpace('C');
    // Adding 512 rounds to the nearest KB: 1535 bytes give 1 and 1536 give 2.
    return static_cast<std::uint32_t>((space.value.freeBytes() + 512) / 1024);
}

TEST_F(FileScenario, EmptyDirectoryShowsThePanelWithNoMatchingFilesAndEditsThePath) {
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    start([&](System& s) {
        before = freeKB(s);
        listCommand(s);
        after = freeKB(s);
    });
    const BrowserScreen shown = screen();
    ASSERT_TRUE(shown.shown);
    const std::string bar = "\u2551 ";
    const std::string end = " \u2551";
    // Pads to the 48 cells between the frame's inner blanks, which with those blanks make up the
    // 50 of the upper edge. The resize counts bytes, so it works for ASCII only; the rule of
    // three-byte line characters is put together without it.
    const auto line = [&](std::string text) {
        text.resize(48, ' ');
        return bar + text + end;
    };
    ASSERT_EQ(shown.panel.size(), 19u);  // frame, 17 lines, frame
    EXPECT_EQ(shown.panel[0], "\u2554" + repeat("\u2550", 50) + "\u2557");
    EXPECT_EQ(shown.panel[1], line("      Use Up and Down Arrows to View Files"));
    EXPECT_EQ(shown.panel[2], line("         Return to Select, Esc to exit"));
    EXPECT_EQ(shown.panel[3], line(""));
    EXPECT_EQ(shown.panel[4], bar + repeat("\u2500", 48) + end);
    EXPECT_EQ(shown.panel[5], line("             No Matching Files"));
    for (int i = 6; i < 16; ++i) EXPECT_EQ(shown.panel[i], line("")) << i;
    const std::string free = shown.panel[16];
    EXPECT_TRUE(free == line("      Free disk space: " + freeField(before) + "  ") ||
                free == line("      Free disk space: " + freeField(after) + "  "))
        << free << " " << before << " " << after;
    EXPECT_EQ(shown.panel[17], line("Press F10 to change Disk, Directory or Filespec"));
    EXPECT_EQ(shown.panel[18], "\u255a" + repeat("\u2550", 50) + "\u255d");
    // No list is drawn over "No Matching Files"; the user is on the path line.
    EXPECT_EQ(shown.rows, std::vector<std::string>(10, kNotDrawn));
    EXPECT_EQ(shown.highlighted, -1);
    EXPECT_EQ(shown.path, "C:\\*.*");
    tap(keycode::kEsc);
    const Outcome& o = finish();
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.workDrive, 'C');
}

TEST_F(FileScenario, WriteModeAddsTheF9LineToThePanel) {
    // The extra line comes just before the lower frame edge, so the panel has 20 lines and the F9
    // text is at index 18.
    start([](System& s) { dirBrowser(s, "*.*", BrowserMode::Write); });
    const BrowserScreen shown = screen();
    ASSERT_EQ(shown.panel.size(), 20u);
    EXPECT_NE(shown.panel[18].find("      Press F9 to create a new file"), std::string::npos);
    tap(keycode::kEsc);
    finish();
}

struct PagingCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits only.
    const char* name;
    int files;
    std::vector<std::uint16_t> keys;
    int first;  // the file on the window's first row
    int highlighted;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name on a
// failure instead of its raw bytes.
void PrintTo(const PagingCase& c, std::ostream* out) {
    *out << c.name;
}

class FilePaging : public FileScenario, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(FilePaging, KeysMoveTheHighlightAndTheWindow) {
    const PagingCase& c = GetParam();
    for (int i = 0; i < c.files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.PCX", i);
        // The sizes all differ (7 bytes for F00, 1007 for F10), so a row that paired a name with
        // another file's size would be noticed. Two-digit numbers keep the order by name the same
        // as the order by number.
        writeHostFile(dir_.path() / name, std::string(static_cast<std::size_t>(100 * i + 7), 'x'));
    }
    start([](System& s) { listCommand(s); });
    for (std::uint16_t key : c.keys) tap(key);
    const BrowserScreen shown = screen();
    std::vector<std::string> expected(10);
    // Rows past the last file stay empty: with 11 files and first at 10, only F10 is expected,
    // followed by nine blank rows.
    for (int row = 0; row < 10 && c.first + row < c.files; ++row) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.PCX", c.first + row);
        expected[static_cast<std::size_t>(row)] =
            fileLine(name, static_cast<std::uint32_t>(100 * (c.first + row) + 7));
    }
    EXPECT_EQ(shown.rows, expected);
    EXPECT_EQ(shown.highlighted, c.highlighted);
    tap(keycode::kEsc);
    finish();
}

const std::uint16_t kDown = keycode::kDown;
const std::uint16_t kUp = keycode::kUp;
const std::uint16_t kEnd = keycode::kEnd;
const std::uint16_t kHome = keycode::kHome;

// Gives n presses of one key and then the keys in then, so times(10, kDown, {kUp}) is ten Downs
// and an Up.
std::vector<std::uint16_t> times(int n, std::uint16_t key, std::vector<std::uint16_t> then = {}) {
    std::vector<std::uint16_t> keys(static_cast<std::size_t>(n), key);
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// End puts the window at the last ten files and the highlight on its first row: start 0 for 10
// files, 11 - 10 = 1 for 11. Down from the tenth row starts a new window at the next file, so F10
// then stands alone, and Up from the top row goes back ten. PgDn moves the window by ten, or acts
// as End where no file lies that far on. After End with 11 files, nine Downs reach the last file
// and the other two change nothing.
INSTANTIATE_TEST_SUITE_P(
    TenAndElevenFiles, FilePaging,
    ::testing::Values(
        PagingCase{"TenAtStart", 10, {}, 0, 0},
        PagingCase{"TenEndShowsAllWithTheFirstHighlighted", 10, {kEnd}, 0, 0},
        PagingCase{"TenDownToTheTenth", 10, times(9, kDown), 0, 9},
        PagingCase{"TenDownStopsAtTheTenth", 10, times(11, kDown), 0, 9},
        PagingCase{"TenPgDnIsEnd", 10, {kPgDn}, 0, 0},
        PagingCase{"ElevenDownPastTheWindowStartsItAtTheNewLine", 11, times(10, kDown), 10, 0},
        PagingCase{"ElevenUpFromTheTopRowGoesBackTen", 11, times(10, kDown, {kUp}), 0, 0},
        PagingCase{"ElevenUpWithinTheWindow", 11, times(3, kDown, {kUp}), 0, 2},
        PagingCase{"ElevenEndShowsTheLastTen", 11, {kEnd}, 1, 0},
        PagingCase{"ElevenDownStopsAtTheLast", 11, times(12, kDown), 10, 0},
        PagingCase{
            "ElevenEndThenDownToTheLast",
            11,
            {kEnd, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown},
            1,
            9},
        PagingCase{"ElevenPgDn", 11, {kPgDn}, 10, 0},
        PagingCase{"ElevenPgDnPastTheEndIsEnd", 11, {kPgDn, kPgDn}, 1, 0},
        PagingCase{"ElevenPgUpBeforeTheStartIsHome", 11, {kDown, kDown, kPgUp}, 0, 0},
        PagingCase{"ElevenPgUpFromTheEnd", 11, {kPgDn, kPgUp}, 0, 0},
        PagingCase{"ElevenHome", 11, {kPgDn, kHome}, 0, 0},
        PagingCase{"MouseMovesOncePerEightEvents", 11, times(7, kMouseDown), 0, 0},
        PagingCase{"MouseEighthEventMoves", 11, times(8, kMouseDown), 0, 1},
        PagingCase{"MouseSixteenEventsMoveTwice", 11, times(16, kMouseDown), 0, 2}),
    [](const ::testing::TestParamInfo<PagingCase>& p) { return p.param.name; });

TEST_F(FileScenario, LongHostNameIsListedAndChosenByItsShortName) {
    // The short name drops the blanks, keeps six letters in capitals and adds "~1". Opening by
    // that name must reach this host file, which the contents read back prove.
    writeHostFile(dir_.path() / "A Very Long Picture Name.pcx", "long one");
    writeHostFile(dir_.path() / "b.pcx", "short");
    std::string contents;
    start([&](System& s) {
        listCommand(s);
        if (!openFile(s)) return;
        std::array<std::uint8_t, 16> buffer{};
        std::uint16_t count = 0;
        readBlock(s, buffer, count);
        contents.assign(buffer.begin(), buffer.begin() + count);
    });
    EXPECT_EQ(screen().rows, rowsOf({fileLine("AVERYL~1.PCX", 8), fileLine("B.PCX", 5)}));
    tap(keycode::kEnter);
    const Outcome& o = finish();
    EXPECT_EQ(o.fileSpec, "C:\\AVERYL~1.PCX");
    EXPECT_EQ(contents, "long one");
}

TEST_F(FileScenario, EnterStepsIntoADirectoryThatStaysAndAnEditedPathLeadsBack) {
    writeHostFile(dir_.path() / "ROOT.PCX", "r");
    writeHostFile(dir_.path() / "SUB" / "INNER.PCX", "in");
    writeHostFile(dir_.path() / "SUB" / "NOEXT", "none");
    // Creating the files in SUB changed its own modification time, so it is dated only after the
    // last of them is written.
    setDate(dir_.path() / "SUB");
    std::string between;
    start([&](System& s) {
        listCommand(s);
        // Taken between the two commands, because the outcome is recorded only after the second
        // one, when the path has been edited back to the root.
        between = workDirOf(s);
        listCommand(s);  // the working directory is kept from the last command
    });
    const std::string subLine = "SUB          05/17/03   <Dir>";
    EXPECT_EQ(screen().rows, rowsOf({fileLine("ROOT.PCX", 1), subLine}));
    tapAll({kDown, keycode::kEnter});
    BrowserScreen shown = screen();
    EXPECT_EQ(shown.path, "C:\\SUB\\*.*");
    // A file without extension is listed with a trailing ".".
    EXPECT_EQ(shown.rows, rowsOf({fileLine("INNER.PCX", 2), fileLine("NOEXT.", 4)}));
    EXPECT_EQ(shown.highlighted, 0);
    // Ends the first LIST. The second starts within the same tap, so the screen read next is
    // already its own.
    tap(keycode::kEsc);
    // The second LIST starts in SUB.
    EXPECT_EQ(screen().path, "C:\\SUB\\*.*");
    tap(kF10);
    tap(keycode::kEnd);  // clears the field
    typeText("C:\\*.*\r");
    shown = screen();
    EXPECT_EQ(shown.path, "C:\\*.*");
    EXPECT_EQ(shown.rows, rowsOf({fileLine("ROOT.PCX", 1), subLine}));
    tap(keycode::kEsc);
    const Outcome& o = finish();
    EXPECT_EQ(between, "\\SUB");
    EXPECT_EQ(o.workDrive, 'C');
    EXPECT_EQ(o.workDir, "");  // the root
}

TEST_F(FileScenario, PathEditedToADriveAndAPatternMakesItsRootTheWorkingDirectory) {
    ScratchDir driveA;
    // Each drive has files of its own, so the single row expected shows both that the drive
    // changed and that the pattern leaves out Y.TXT.
    writeHostFile(driveA.path() / "X.PCX", "x");
    writeHostFile(driveA.path() / "Y.TXT", "y");
    writeHostFile(dir_.path() / "C.PCX", "c");
    start([](System& s) { listCommand(s); }, {platform::DriveMapping{'A', driveA.path()}});
    tapAll({kF10, keycode::kEnd});
    // The drive letter is typed small and shown as a capital. With no directory given, the root of
    // the drive is used.
    typeText("a:*.PCX\r");
    const BrowserScreen shown = screen();
    EXPECT_EQ(shown.path, "A:\\*.PCX");
    EXPECT_EQ(shown.rows, rowsOf({fileLine("X.PCX", 1)}));
    tap(keycode::kEnter);
    const Outcome& o = finish();
    EXPECT_EQ(o.workDrive, 'A');
    EXPECT_EQ(o.workDir, "");
    EXPECT_EQ(o.fileSpec, "A:\\X.PCX");
}

TEST_F(FileScenario, DeleteRemovesTheHostFileOnlyAfterEnter) {
    writeHostFile(dir_.path() / "A.PCX", "a");
    writeHostFile(dir_.path() / "B.PCX", "bb");
    std::filesystem::create_directories(dir_.path() / "D");
    setDate(dir_.path() / "D");
    start([](System& s) { listCommand(s); });
    // Counts over the whole log, so the number only grows: 1 after the aborted delete, 2 after the
    // confirmed one, and still 2 after Delete on a directory.
    const auto confirmations = [&] {
        return countLines(engine_->textLog(), "Confirm Delete, Return=Delete, Esc=Abort");
    };
    tapAll({kDown, keycode::kDelete});
    EXPECT_EQ(confirmations(), 1u);
    // The log is kept in a variable so that the two ends of the search and the entry found belong
    // to the same object.
    const auto log = engine_->textLog();
    const auto confirm = std::find_if(log.begin(), log.end(), [](const TextLogLine& l) {
        return l.text.find("Confirm Delete") != std::string::npos;
    });
    ASSERT_NE(confirm, log.end());
    EXPECT_EQ(confirm->x, 32);
    EXPECT_GT(confirm->y, 100);          // the text line below the frame's top at 100
    tap(app::keyCodeForCharacter('y'));  // ignored
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "B.PCX"));
    tap(keycode::kEsc);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "B.PCX"));
    BrowserScreen shown = screen();
    EXPECT_EQ(shown.highlighted, 0);  // the list is shown again from its top
    EXPECT_EQ(shown.rows[1], fileLine("B.PCX", 2));

    // The highlight went back to the top after Esc, so Down is needed again to reach B.PCX.
    tapAll({kDown, keycode::kDelete, keycode::kEnter});
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "B.PCX"));
    shown = screen();
    EXPECT_EQ(shown.rows, rowsOf({fileLine("A.PCX", 1), "D            05/17/03   <Dir>"}));
    // A directory line is not deleted; nothing is even asked.
    tapAll({kDown, keycode::kDelete});
    EXPECT_EQ(confirmations(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "D"));
    tap(keycode::kEsc);
    const Outcome& o = finish();
    EXPECT_TRUE(o.returned);
}

struct NameCase {
    const char* name;
    BrowserMode mode;
    std::vector<std::string> typed;  // after F9; "\x1b" is Esc
    // When false, the three fields after it are not compared.
    bool picked;
    const char* fileSpec;
    const char* contents;  // of the file opened (read) or written (write)
    const char* hostName;  // of the file written
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class NameEntry : public FileScenario, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameEntry, ExtensionRules) {
    const NameCase& c = GetParam();
    writeHostFile(dir_.path() / "ONLY.PCC", "only pcc");
    writeHostFile(dir_.path() / "BOTH.PCX", "both pcx");
    writeHostFile(dir_.path() / "BOTH.PCC", "both pcc");
    writeHostFile(dir_.path() / "NOEXT", "no extension");
    writeHostFile(dir_.path() / "OTHER.TXT", "text");
    bool picked = false;
    std::string contents;
    // pickFileName returns with the file already open, so the command reads or writes without an
    // open call of its own. When nothing was picked there is no file to use, and it stops.
    start([&](System& s) {
        picked = pickFileName(s, "PCX", c.mode);
        if (!picked) return;
        if (c.mode == BrowserMode::Write) {
            const std::string_view data = c.contents;
            writeBlock(s, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
            // The blocks written become the named file only with this call; a save that ends
            // before it leaves the old file as it was.
            commitSave(s);
            return;
        }
        std::array<std::uint8_t, 32> buffer{};
        std::uint16_t count = 0;
        readBlock(s, buffer, count);
        contents.assign(buffer.begin(), buffer.begin() + count);
        closeFile(s);
    });
    // The read pattern lists PCX and PCC files.
    if (c.mode == BrowserMode::Read) {
        EXPECT_EQ(screen().rows, rowsOf({fileLine("BOTH.PCC", 8), fileLine("BOTH.PCX", 8),
                                         fileLine("ONLY.PCC", 8)}));
    } else {
        EXPECT_EQ(screen().rows, rowsOf({fileLine("BOTH.PCX", 8)}));
    }
    for (const std::string& step : c.typed) {
        // "F9" and "F10" stand for the keys and every other step is typed as text. F10 comes with
        // End, which clears the path field for the text that follows.
        if (step == "F9") {
            tap(kF9);
        } else if (step == "F10") {
            tapAll({kF10, keycode::kEnd});
        } else {
            typeText(step);
        }
    }
    const Outcome& o = finish();
    EXPECT_EQ(picked, c.picked);
    if (!c.picked) return;
    EXPECT_EQ(o.fileSpec, c.fileSpec);
    if (c.mode == BrowserMode::Read) {
        EXPECT_EQ(contents, c.contents);
    } else {
        EXPECT_EQ(readHostFile(dir_.path() / c.hostName), c.contents);
    }
}

// A name typed without extension is tried as PCX first and then as PCC when reading, so "both"
// opens the PCX although a PCC exists. The typed letters keep their case in the file spec; only
// the added extension is in capitals. The last step of each case must end the command, as no
// closing Esc is sent.
INSTANTIATE_TEST_SUITE_P(
    PcxThenPcc, NameEntry,
    ::testing::Values(NameCase{"ReadTypedWithoutExtensionOpensThePcx",
                               BrowserMode::Read,
                               {"F9", "both\r"},
                               true,
                               "C:\\both.PCX",
                               "both pcx",
                               ""},
                      NameCase{"ReadTypedWithoutExtensionFallsBackToThePcc",
                               BrowserMode::Read,
                               {"F9", "ONLY\r"},
                               true,
                               "C:\\ONLY.PCC",
                               "only pcc",
                               ""},
                      NameCase{"ReadChosenFromTheList",
                               BrowserMode::Read,
                               {"\r"},
                               true,
                               "C:\\BOTH.PCC",
                               "both pcc",
                               ""},
                      // A name with a final "." gets no extension.
                      NameCase{"ReadNoExtensionKeepsItsDot",
                               BrowserMode::Read,
                               {"F10", "C:\\*.\r", "\r"},
                               true,
                               "C:\\NOEXT.",
                               "no extension",
                               ""},
                      // A name that does not exist leads back to the path line in read mode.
                      NameCase{"ReadMissingNameReturnsToThePathLine",
                               BrowserMode::Read,
                               {"F9", "MISSING\r", "\x1b"},
                               false,
                               "",
                               "",
                               ""},
                      // In write mode it is returned at once.
                      NameCase{"WriteTypedWithoutExtensionGetsPcx",
                               BrowserMode::Write,
                               {"F9", "NEWPIC\r"},
                               true,
                               "C:\\NEWPIC.PCX",
                               "new picture",
                               "NEWPIC.PCX"},
                      NameCase{"WriteWithFinalDotGetsNone",
                               BrowserMode::Write,
                               {"F9", "PLAIN.\r"},
                               true,
                               "C:\\PLAIN.",
                               "plain",
                               "PLAIN"},
                      NameCase{"WriteOverAnExistingName",
                               BrowserMode::Write,
                               {"F9", "BOTH\r", "y"},
                               true,
                               "C:\\BOTH.PCX",
                               "replaced",
                               "BOTH.PCX"}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return p.param.name; });

TEST_F(FileScenario, RefusedOverwriteShowsTheOpenErrorAndKeepsTheFile) {
    writeHostFile(dir_.path() / "BOTH.PCX", "both pcx");
    // Starts as true so that the false expected at the end can only come from the call's result.
    bool picked = true;
    start([&](System& s) { picked = pickFileName(s, "PCX", BrowserMode::Write); });
    tap(kF9);
    typeText("BOTH\r");
    const auto log = engine_->textLog();
    EXPECT_EQ(countLines(log, "C:\\BOTH.PCX already exists. Write over it? (y/n)"), 1u);
    typeText("n");
    EXPECT_EQ(countLines(engine_->textLog(), "Error opening file, Press any key to continue."), 1u);
    EXPECT_EQ(countLines(engine_->textLog(), "Error file = C:\\BOTH.PCX"), 1u);
    typeText(" ");
    EXPECT_TRUE(screen().shown);  // name entry again
    tap(keycode::kEsc);
    finish();
    EXPECT_FALSE(picked);
    EXPECT_EQ(readHostFile(dir_.path() / "BOTH.PCX"), "both pcx");
}

// ---- The disk error prompt.

constexpr char kPromptLine[] = "press   1  -  Cancel current task";

TEST_F(FileScenario, DiskErrorCancelRestoresTheStartDirectoryAndEndsTheCommand) {
    ScratchDir parent;
    // This path is never created. A drive mapped to a missing host directory acts as one without a
    // disk.
    const std::filesystem::path noDiskette = parent.path() / "empty-drive";
    writeHostFile(dir_.path() / "OPEN.DAT", "open");
    std::filesystem::create_directories(dir_.path() / "SUB");
    std::uint16_t opened = 0;
    start(
        [&](System& s) {
            listCommand(s);  // the user moves into SUB
            setFileSpec(s, "C:\\OPEN.DAT");
            openFile(s);
            // The handle is kept here because cancelling sets currentFile back to 0, and the test
            // still needs it to ask whether the file was closed.
            opened = s.files.currentFile;
            listCommand(s);  // and then to the drive without a disk
        },
        {platform::DriveMapping{'A', noDiskette}});
    // SUB is empty: the browser goes to the path line, where Esc ends it.
    tapAll({kDown, keycode::kEnter});
    EXPECT_EQ(screen().path, "C:\\SUB\\*.*");
    tap(keycode::kEsc);
    // The second browser starts on the path line in SUB too.
    tap(keycode::kEnd);
    typeText("A:*.*\r");
    const auto prompt = [&] { return countLines(engine_->textLog(), kPromptLine); };
    ASSERT_EQ(prompt(), 1u);
    tapAll({app::keyCodeForCharacter('5'), keycode::kEnter, keycode::kEsc});  // ignored
    EXPECT_EQ(prompt(), 1u);
    // Marks the log before the answer, so that the last check sees only what came after it: the
    // prompt must not appear again.
    const std::size_t before = engine_->textLog().size();
    tap(app::keyCodeForCharacter('1'));
    // The command was abandoned: the program goes on, in view mode, with the start-up drive
    // and directory and no file open.
    ASSERT_FALSE(engine_->finished());
    EXPECT_FALSE(outcome_.returned);
    EXPECT_NE(opened, 0);
    const System& s = engine_->system();
    EXPECT_EQ(s.files.workDrive, 'C');
    // The start-up directory is recorded as "\\", while a root reached by editing the path leaves
    // an empty string. Both mean the root.
    EXPECT_EQ(workDirOf(s), "\\");
    EXPECT_EQ(s.files.currentFile, 0);
    // Closing the old handle must fail. That shows the cancel really closed the file and did not
    // merely forget its number.
    EXPECT_EQ(engine_->machine().dos().close(opened), platform::DosError::InvalidHandle);
    EXPECT_EQ(countLines(engine_->textLog(), kPromptLine, before), 0u);
}

TEST_F(FileScenario, DiskErrorRetryRepeatsTheOperation) {
    writeHostFile(dir_.path() / "A.PCX", "a");
    start([](System& s) {
        // Set on the system thread just before LIST, so the browser's own search meets it. The
        // fault is used up by that one failure, which is why the retry gets through.
        s.machine.dos().injectFault('C', platform::InjectedFault::ReadFault);
        listCommand(s);
    });
    const auto log = engine_->textLog();
    ASSERT_EQ(countLines(log, kPromptLine), 1u);
    const auto prompt = std::find_if(log.begin(), log.end(), [](const TextLogLine& l) {
        return l.text.find("An error has occurred while TALVEN was trying to") != std::string::npos;
    });
    ASSERT_NE(prompt, log.end());
    EXPECT_EQ(prompt->x, 64);
    EXPECT_FALSE(screen().shown);  // the search has not come back yet
    tap(app::keyCodeForCharacter('2'));
    EXPECT_EQ(screen().rows, rowsOf({fileLine("A.PCX", 1)}));
    EXPECT_EQ(countLines(engine_->textLog(), kPromptLine), 1u);
    tap(keycode::kEsc);
    EXPECT_TRUE(finish().returned);
}

TEST_F(FileScenario, DiskErrorLeaveEndsTheProgramThroughTheExitPath) {
    writeHostFile(dir_.path() / "OPEN.DAT", "open");
    start([](System& s) {
        setFileSpec(s, "C:\\OPEN.DAT");
        openFile(s);
        s.machine.dos().injectFault('C', platform::InjectedFault::DriveNotReady);
        listCommand(s);
    });
    ASSERT_EQ(countLines(engine_->textLog(), kPromptLine), 1u);
    tap(app::keyCodeForCharacter('3'));
    // finish() is not used because it would send Alt-Q to a program still running. Here the answer
    // to the prompt has to end it alone.
    engine_->setExitWhenIdle(true);
    EXPECT_EQ(engine_->waitForExit(), 0);
    EXPECT_EQ(engine_->consoleOutput(), kFarewell);
    EXPECT_FALSE(outcome_.returned);
    EXPECT_EQ(engine_->system().files.currentFile, 0);
}

TEST_F(FileScenario, SaveCancelledAtTheDiskErrorPromptKeepsTheOldFile) {
    writeHostFile(dir_.path() / "OLD.PCX", "old contents");
    start([](System& s) {
        setFileSpec(s, "C:\\OLD.PCX");
        // The guard lives in the command's scope, so its destructor also runs when the cancel
        // unwinds the command before commitSave.
        SaveGuard guard(s);
        if (!createFileForSave(s)) return;
        constexpr std::string_view kData = "new contents";
        // Injected only after the file was created, so that it is the write that fails and not the
        // creation.
        s.machine.dos().injectFault('C', platform::InjectedFault::WriteProtect);
        writeBlock(s, {reinterpret_cast<const std::uint8_t*>(kData.data()), kData.size()});
        commitSave(s);
    });
    tap(app::keyCodeForCharacter('y'));  // write over it
    ASSERT_EQ(countLines(engine_->textLog(), kPromptLine), 1u);
    tap(app::keyCodeForCharacter('1'));
    ASSERT_FALSE(engine_->finished());
    EXPECT_FALSE(outcome_.returned);
    EXPECT_EQ(readHostFile(dir_.path() / "OLD.PCX"), "old contents");
    // The whole directory is compared, not just the old file's contents, so a partly written file
    // left beside it would fail the test.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
        names.insert(e.path().filename().string());
    }
    EXPECT_EQ(names, std::set<std::string>{"OLD.PCX"});
}

}  // namespace
}  // namespace talven
