// KEEP and DISPLAY in the running program: the configuration survives a restart (same panel,
// with the video mode of the KEEP moment), a failed KEEP leaves the old CONFIG.TN as it was, and
// the panel shows values no command produces without reading outside its tables.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/engine.h"
#include "core/settings.h"
#include "scenarios/menu_screen.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using app::Engine;
using test::drawnSince;
using test::menuShown;
using test::scenarioConfig;
using test::ScenarioDir;

constexpr std::uint16_t kEnter = 0x1C0D;
// The names stand in columns eight characters wide and the strip is compared whole, so the blanks
// count. Counted from 0, KEEP is item 3.
constexpr char kConfigStrip[] = "VIRT    SCREEN  PRINTER KEEP    DISPLAY BLIP    RANGE   CLEAN";
constexpr char kEnvirnStrip[] = "CONFIG  SCREEN  MACROS  ERASE";

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size or compare the content.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Lists every entry, so comparing the result with CONFIG.TN alone also catches a temporary file
// left behind by KEEP.
std::vector<std::string> filesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator promises no order, and callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Types keys and waits for the program to wait again; returns where the log stood before.
std::size_t type(Engine& engine, std::string_view keys) {
    // Taken before the keys go in, so that the entries from this index on include everything they
    // caused to be drawn.
    const std::size_t mark = engine.textLog().size();
    engine.type(keys);
    EXPECT_TRUE(engine.runToIdle());
    return mark;
}

// 0x1000 is a BIOS key word: scan code 10h with character 0, which is Alt-Q. A nonzero exit status
// is recorded as a failure without stopping the test.
void quit(Engine& engine) {
    engine.setExitWhenIdle(true);
    engine.press(0x1000);
    EXPECT_EQ(engine.waitForExit(), 0);
}

// The configuration panel as drawn since `mark`: every line at pel x 64, with its y.
std::vector<app::TextLogLine> panelSince(const Engine& engine, std::size_t mark) {
    std::vector<app::TextLogLine> panel;
    const auto log = engine.textLog();
    // Starting at the mark keeps out a panel drawn earlier in the same run.
    for (std::size_t i = mark; i < log.size(); ++i) {
        if (log[i].x == 64) panel.push_back(log[i]);
    }
    return panel;
}

std::vector<std::string> panelTexts(const std::vector<app::TextLogLine>& panel) {
    std::vector<std::string> texts;
    for (const auto& line : panel) texts.push_back(line.text);
    return texts;
}

// Goes to view mode (F10) and back to the root menu ("/"), then types the keys.
std::size_t fromRoot(Engine& engine, std::string_view keys) {
    // Passing through view mode gives every command the same starting point, whatever menu level
    // the one before it ended in. The mark returned is the one type() takes, so drawing done on
    // the way here lies before it.
    engine.press(0x4400);
    EXPECT_TRUE(engine.runToIdle());
    engine.type("/");
    EXPECT_TRUE(engine.runToIdle());
    return type(engine, keys);
}

// Opens ENVIRN CONFIG DISPLAY and returns the panel's lines.
std::vector<app::TextLogLine> showDisplay(Engine& engine) {
    const std::size_t mark = fromRoot(engine, "ECD");
    return panelSince(engine, mark);
}

bool contains(const std::vector<app::TextLogLine>& panel, const std::string& part) {
    for (const auto& line : panel) {
        if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// Two engines run one after the other on the same directory, and CONFIG.TN is what links them. The
// first panel is kept outside the inner block because it has to outlive the first engine.
TEST(KeepAndDisplay, KeepThenARestartShowsTheSameDisplayPanel) {
    ScenarioDir dir;
    std::vector<app::TextLogLine> before;
    {
        // "?" starts in the CGA two-colour mode (code 06h), which KEEP then stores.
        Engine engine(scenarioConfig(dir, "?"));
        engine.start();
        ASSERT_TRUE(engine.runToIdle());
        fromRoot(engine, "ECPMLR\r");   // the Ricoh model …
        fromRoot(engine, "ECPPC2\r");   // … on COM2 …
        fromRoot(engine, "ECPPCB4\r");  // … at 4800 baud …
        fromRoot(engine, "ECPPCPE\r");  // … with even parity
        fromRoot(engine, "ECPD5\r");    // density item 5
        fromRoot(engine, "ECPNP\r");    // positive printing
        fromRoot(engine, "TS4\r");      // quadruple text scale
        fromRoot(engine, "TC6\r");      // the attribute of item 6-XOR
        // KEEP is expected to find no CONFIG.TN here, so it asks nothing and no answer is typed
        // after the K.
        const std::size_t mark = fromRoot(engine, "ECK");
        EXPECT_EQ(menuShown(engine).strip, kEnvirnStrip);  // KEEP ended the command
        EXPECT_FALSE(drawnSince(engine, mark, "already exists"));
        before = showDisplay(engine);
        quit(engine);
    }
    // Read only after the first engine has exited, so this is the file the restart will find.
    const std::vector<std::uint8_t> file = readFile(dir.path() / "CONFIG.TN");
    ASSERT_EQ(file.size(), 1024u);
    EXPECT_EQ(file[Settings::kDisplayCode], 0x06);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"CONFIG.TN"});

    ASSERT_EQ(before.size(), 16u);
    EXPECT_TRUE(contains(before, "Printer Model:      Ricoh LP4080R"));
    EXPECT_TRUE(contains(before, "Printer Port:     COM2 selected"));
    EXPECT_TRUE(contains(before, "Parity: Parity = EVEN,7,1     Baud: 4800 baud set"));
    EXPECT_TRUE(contains(before, "Printer Density:  Even Higher Print Density"));
    EXPECT_TRUE(contains(before, "Negative/Positive:Positive (inverse of screen)"));
    EXPECT_TRUE(contains(before, "Video Mode: 06"));
    EXPECT_TRUE(contains(before, "Character Scale: Scale set to QUAD"));
    EXPECT_TRUE(contains(before, "Type Attribute:  Black on White - XOR"));

    // No "?" on this command line, so mode 06h can only come from the stored configuration.
    Engine again(scenarioConfig(dir));
    again.start();
    ASSERT_TRUE(again.runToIdle());
    EXPECT_EQ(again.system().display.modeCode, 0x06);
    const std::vector<app::TextLogLine> after = showDisplay(again);
    EXPECT_EQ(panelTexts(after), panelTexts(before));
    // Stops the test before the loop, which indexes both panels with one counter.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].y, before[i].y) << i;
    quit(again);
}

// Each test starts with a CONFIG.TN already on the disk. The fixture holds the same record in
// old_, as the reference for what an unsuccessful KEEP must leave behind.
class FailedKeep : public ::testing::Test {
protected:
    void SetUp() override {
        old_.setTextScale(2);
        // A marker inside the 1024-byte record. The retry test looks for it again, to show that
        // KEEP writes back bytes it read at start-up.
        old_.setByteAt(1000, 0x42);
        writeFile(config(), old_.bytes());
    }
    std::filesystem::path config() const { return dir_.path() / "CONFIG.TN"; }
    // The four-iterator form of equal compares lengths too, so a missing, truncated or longer file
    // counts as changed.
    bool oldFileIntact() const {
        const std::vector<std::uint8_t> now = readFile(config());
        return std::equal(now.begin(), now.end(), old_.bytes().begin(), old_.bytes().end());
    }

    ScenarioDir dir_;
    Settings old_;
};

TEST_F(FailedKeep, AFullDiskGivesFourBlopsKeepsTheConfigMenuAndTheOldFile) {
    Engine engine(scenarioConfig(dir_));
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    type(engine, "EC");
    // Discards the tones heard so far, so the sequence checked below belongs to KEEP alone.
    engine.machine().speaker().takeEvents();
    // Injected after start-up and the menu walk, so the fault is in place just for KEEP.
    engine.machine().dos().injectFault('C', platform::InjectedFault::DiskFull, 1);
    const std::size_t mark = type(engine, "K");
    EXPECT_TRUE(drawnSince(engine, mark, "CONFIG.TN already exists. Write over it? (y/n)"));
    type(engine, "y");
    EXPECT_EQ(test::toneSequence(engine.machine().speaker().takeEvents()), "blop blop blop blop");
    // This failure stays in the CONFIG menu with KEEP highlighted, whereas cancelling at the error
    // message goes up to ENVIRN.
    EXPECT_EQ(menuShown(engine).strip, kConfigStrip);
    EXPECT_EQ(menuShown(engine).highlighted, 3);
    EXPECT_TRUE(oldFileIntact());
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"CONFIG.TN"});
    quit(engine);
}

TEST_F(FailedKeep, RefusingToWriteOverGivesFourBlopsAndSilenceWhenQuiet) {
    // SetUp has already written the file, so it is written again with the quiet setting before the
    // engine reads it. Changing old_ as well keeps oldFileIntact() comparing like with like.
    old_.setQuiet(true);
    writeFile(config(), old_.bytes());
    Engine engine(scenarioConfig(dir_));
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    type(engine, "ECK");
    // Drained while the question waits, so only tones that follow the "n" are checked.
    engine.machine().speaker().takeEvents();
    type(engine, "n");
    EXPECT_EQ(test::toneSequence(engine.machine().speaker().takeEvents()), "");
    EXPECT_EQ(menuShown(engine).strip, kConfigStrip);
    EXPECT_TRUE(oldFileIntact());
    quit(engine);
}

TEST_F(FailedKeep, AWriteProtectedDiskAsksAndCancelLeavesTheOldFileRetryWritesIt) {
    Engine engine(scenarioConfig(dir_));
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    engine.machine().dos().injectFault('C', platform::InjectedFault::WriteProtect, 1);
    std::size_t mark = type(engine, "ECKy");
    EXPECT_TRUE(drawnSince(engine, mark, "An error has occurred while TALVEN was trying to"));
    type(engine, "1");  // cancel: the command ends, the CONFIG level is left
    EXPECT_EQ(menuShown(engine).strip, kEnvirnStrip);
    EXPECT_TRUE(oldFileIntact());
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"CONFIG.TN"});

    engine.machine().dos().injectFault('C', platform::InjectedFault::WriteProtect, 1);
    // Cancelling left the ENVIRN menu open, so the keys begin with C for CONFIG and not with E.
    mark = type(engine, "CKy");
    EXPECT_TRUE(drawnSince(engine, mark, "An error has occurred while TALVEN was trying to"));
    type(engine, "2");  // retry: the disk is writable again
    EXPECT_EQ(menuShown(engine).strip, kEnvirnStrip);
    const std::vector<std::uint8_t> now = readFile(config());
    ASSERT_EQ(now.size(), 1024u);
    EXPECT_EQ(now[1000], 0x42);  // the record read at start-up, written back
    // KEEP stores the video mode in use at that moment, so this byte is compared with the running
    // display and not with old_.
    EXPECT_EQ(now[Settings::kDisplayCode], engine.system().display.modeCode);
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"CONFIG.TN"});
    quit(engine);
}

// The record is written straight to the file because the menus cannot set these values. Where a
// value has no text the panel must show the bare label; parity and baud have wordings of their own
// for it.
TEST(KeepAndDisplay, ValuesNoCommandProducesAreShownWithoutReadingOutsideATable) {
    ScenarioDir dir;
    Settings edited;
    edited.setWordAt(Settings::kPrinterModel, 0x7FFF);
    edited.setWordAt(Settings::kPrinterPort, 9);
    edited.setByteAt(Settings::kPrintDensity, 200);
    edited.setByteAt(Settings::kSerialFrame, 0xFF);
    edited.setByteAt(Settings::kSerialBaud, 0x10);
    edited.setByteAt(Settings::kPrintNegative, 7);
    edited.setBreakPoint(42);
    edited.setTextAttribute(300);
    // The scale has gaps: 4 shows as QUAD in the restart test, but 3 has no text.
    edited.setTextScale(3);
    writeFile(dir.path() / "CONFIG.TN", edited.bytes());
    Engine engine(scenarioConfig(dir));
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    const std::vector<app::TextLogLine> panel = showDisplay(engine);
    // Also guards the indexing below: the highest line asked for is 13, which reads panel entry
    // 14.
    ASSERT_EQ(panel.size(), 16u);
    const std::string frame = "\u2551 ";
    // Template line i without the frame's right side and the blanks before it.
    const auto line = [&](std::size_t i) {
        std::string text = panel[i + 1].text;
        // The frame character takes three bytes in UTF-8. It is checked before it is cut off, so
        // that the cut cannot remove part of a value unnoticed.
        EXPECT_EQ(text.substr(text.size() - 3), "\u2551");
        return test::rtrim(text.substr(0, text.size() - 3));
    };
    // Compared for equality, not with contains(), so any stray text after the label fails the
    // test.
    EXPECT_EQ(line(3), frame + "Printer Model:");
    EXPECT_EQ(line(4), frame + "Printer Port:");
    EXPECT_EQ(line(5), frame + "Printer Density:");
    EXPECT_EQ(line(6), frame + "Parity: Parity not set        Baud: Not set");
    EXPECT_EQ(line(7), frame + "Negative/Positive:");
    EXPECT_EQ(line(11), frame + "Breakpoint:");
    EXPECT_EQ(line(12), frame + "Type Attribute:");
    EXPECT_EQ(line(13), frame + "Character Scale:");
    quit(engine);
}

}  // namespace
}  // namespace talven
