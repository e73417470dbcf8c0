// Start-up and exit on a virtual PC: memory sizing, the configuration file, EMS, the command
// line's "?" rule, Ctrl-Break and the farewell.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "app/engine.h"
#include "core/system.h"

namespace talven {
namespace {

using app::Engine;

// A fresh directory that the virtual machine sees as drive C. The random numbers in its name keep
// test runs side by side apart. Declare it before the Engine, as the tests here do: locals are
// destroyed in reverse order, so the directory outlasts the program that uses it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("talven-start-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code a failed removal is dropped instead of thrown; an exception leaving a
        // destructor would end the whole test process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

platform::MachineConfig configFor(const TempDir& dir, std::string tail = "") {
    platform::MachineConfig c;
    c.dos.drives = {platform::DriveMapping{'C', dir.path()}};
    // 776 KB is 794624 bytes. Less the 131328 that conventionalForBlocks counts ahead of the page,
    // 663296 are left: 20 whole blocks of 32768, hence the 20 * 256 rows expected further down.
    c.dos.conventionalKB = 776;
    c.dos.commandTail = std::move(tail);
    c.clock = platform::ClockMode::Virtual;
    // Without EMS the page comes from conventional memory alone; the EMS test sets its own size
    // afterwards.
    c.emsKB.reset();
    return c;
}

// Puts the file in the root of drive C, so call it before the engine starts. Binary mode keeps a
// 0x0A byte from becoming CR LF on hosts that translate line ends.
void writeConfig(const TempDir& dir, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(dir.path() / "CONFIG.TN", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

constexpr char kMemoryError[] = "\r\nMemory allocation error - Job cancelled\r\n";
constexpr char kFarewell[] = "\r\nThank you for using TALVEN\r\nThanks!\r\n";

// Conventional memory that leaves exactly n page blocks after the image, stack and work area.
std::uint32_t conventionalForBlocks(int blocks) {
    // The last 16 KB are half a block: enough to make up for rounding down to whole KB, too little
    // for one block more. For 3 blocks, 246016 bytes become 240 KB, still 16128 bytes more than
    // needed.
    const std::uint32_t bytes =
        256 + 65536 + 8192 + 57344 + static_cast<std::uint32_t>(blocks) * 32768 + 16 * 1024;
    return bytes / 1024;
}

TEST(StartUp, NeedsThreePageBlocks) {
    TempDir dir;
    for (int blocks : {2, 3}) {
        SCOPED_TRACE(blocks);
        auto config = configFor(dir);
        config.dos.conventionalKB = conventionalForBlocks(blocks);
        Engine engine(config);
        engine.setExitWhenIdle(true);
        // The hook below reads the real value while the program is still up; -1 would show that it
        // never ran.
        int pageRows = -1;
        engine.setBeforeExit([&](System& s) { pageRows = s.page.pageRows; });
        engine.start();
        const int code = engine.waitForExit();
        if (blocks == 2) {
            EXPECT_NE(code, 0);
            EXPECT_EQ(engine.consoleOutput(), kMemoryError);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(engine.consoleOutput(), kFarewell);
            // With 128 bytes to a row, a block of 32768 bytes holds 256 rows.
            EXPECT_EQ(pageRows, 3 * 256);
        }
    }
}

TEST(StartUp, TooLittleMemoryForTheWorkAreaEndsWithTheMemoryError) {
    TempDir dir;
    auto config = configFor(dir);
    // 102400 bytes are fewer than the 131328 needed ahead of the first page block. The failed
    // start ends the program by itself, so no exit on idle is asked for.
    config.dos.conventionalKB = 100;
    Engine engine(config);
    engine.start();
    EXPECT_NE(engine.waitForExit(), 0);
    EXPECT_EQ(engine.consoleOutput(), kMemoryError);
}

TEST(StartUp, TakesAllFreeEmsInWholeGroupsAndGivesItBackAtExit) {
    TempDir dir;
    auto config = configFor(dir);
    config.emsKB = 301 * 16;  // 301 free pages
    Engine engine(config);
    engine.setExitWhenIdle(true);
    std::int16_t requested = 0;
    std::uint16_t pages = 0;
    std::uint16_t freeBeforeFarewell = 0;
    engine.setBeforeExit([&](System& s) {
        requested = s.settings.emsAllocKB();
        pages = s.page.emsPages;
    });
    engine.start();
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(requested, 4800);
    // 4800 KB at 16 KB a page; the odd 301st page is not taken. Two pages make a 32 KB band, so
    // these are 150 bands beside the 20 conventional ones.
    EXPECT_EQ(pages, 300);
    std::uint16_t total = 0;
    // Asked after waitForExit: 301 means that the 300 pages taken have joined the one left over.
    engine.machine().ems()->pageCounts(freeBeforeFarewell, total);
    EXPECT_EQ(freeBeforeFarewell, 301);
    // 170 bands of 256 rows would pass 32767 rows: the page stops at 127 bands.
    EXPECT_EQ(engine.system().page.pageRows, 32512);
}

TEST(StartUp, ConfigurationFileIsReadOverTheDefaults) {
    TempDir dir;
    // 100 bytes: the marker wrong, the row length 512 at offset 91, breakpoint field 0.
    std::vector<std::uint8_t> shortFile(100, 0);
    shortFile[0] = 'X';
    // The row length is stored low byte first: 0x00, 0x02 is 0x0200, or 512.
    shortFile[91] = 0x00;
    shortFile[92] = 0x02;
    shortFile[88] = 2;
    writeConfig(dir, shortFile);
    Engine engine(configFor(dir));
    engine.setExitWhenIdle(true);
    Settings seen;
    engine.setBeforeExit([&](System& s) { seen = s.settings; });
    engine.start();
    ASSERT_EQ(engine.waitForExit(), 0);
    const Settings defaults;
    EXPECT_EQ(seen.byteAt(0), 'X');
    EXPECT_EQ(seen.rowBytes(), 512);
    EXPECT_EQ(seen.textScale(), 2);
    // The file supplied bytes 0 to 99, zeros included; from 100 on the defaults must show through.
    for (std::size_t i = 100; i < Settings::kBytes; ++i) {
        if (i == Settings::kDisplayCode) continue;  // detection stores what it found
        ASSERT_EQ(seen.byteAt(i), defaults.byteAt(i)) << i;
    }
}

TEST(StartUp, HostileConfigurationValuesFallBackToDefaults) {
    TempDir dir;
    Settings hostile;
    hostile.setRowBytes(1000);
    // Filling the whole slot leaves no zero byte to end the macro text. The macro and the font
    // have no expectation of their own here; a normal exit with code 0 is what covers them.
    auto slot = hostile.macroSlot(1);
    std::fill(slot.begin(), slot.end(), std::uint8_t{'A'});
    hostile.setTextFont(0xBEEF);
    writeConfig(dir, std::vector<std::uint8_t>(hostile.bytes().begin(), hostile.bytes().end()));
    Engine engine(configFor(dir));
    engine.setExitWhenIdle(true);
    int rowBytes = 0;
    int pageRows = 0;
    engine.setBeforeExit([&](System& s) {
        rowBytes = s.settings.rowBytes();
        pageRows = s.page.pageRows;
    });
    engine.start();
    ASSERT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(rowBytes, 128);
    EXPECT_EQ(pageRows, 20 * 256);
}

TEST(StartUp, QuestionMarkSelectsTheCgaTwoColourMode) {
    TempDir dir;
    Settings configured;
    configured.setDisplayCode(0x12);
    writeConfig(dir,
                std::vector<std::uint8_t>(configured.bytes().begin(), configured.bytes().end()));
    struct Case {
        const char* tail;
        std::uint8_t code;
        bool streamLeft;
    };
    // Blanks before the question mark do not matter, nor does text after it. The last case is the
    // control: without the mark, the configured 0x12 stays.
    for (const Case& c : {Case{" ?", 6, false}, Case{"  ?FR", 6, true}, Case{" FR", 0x12, true}}) {
        SCOPED_TRACE(c.tail);
        Engine engine(configFor(dir, c.tail));
        engine.start();
        ASSERT_TRUE(engine.runToIdle());
        EXPECT_EQ(engine.system().settings.displayCode(), c.code);
        EXPECT_EQ(engine.system().display.modeCode, c.code);
        // Set only now, because a program told to exit when idle would be gone before its display
        // could be read. 0x1000 is Alt-Q.
        engine.setExitWhenIdle(true);
        engine.press(0x1000);
        EXPECT_EQ(engine.waitForExit(), 0);
    }
}

TEST(StartUp, CtrlBreakReturnsToTheRootMenuWithThePageIntact) {
    TempDir dir;
    Engine engine(configFor(dir, " Q"));  // opens the QUIT menu
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    // While the system waits, put a mark on the page.
    PageStore& page = engine.system().page;
    page.secondaryBand = 1;
    page.mapSecondary()[77] = 0xC3;
    const auto before = engine.textLog().size();
    // Discards the tones made so far, so that the first one taken later belongs to Ctrl-Break.
    engine.machine().speaker().takeEvents();
    engine.machine().pressCtrlBreak();
    ASSERT_TRUE(engine.runToIdle());
    // The root strip is drawn again, after a blop.
    const auto log = engine.textLog();
    bool rootShown = false;
    for (std::size_t i = before; i < log.size(); ++i)
        rootShown |= log[i].text.rfind("FILE    ENVIRN", 0) == 0;
    EXPECT_TRUE(rootShown);
    const auto tones = engine.machine().speaker().takeEvents();
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones.front().frequencyHz, 630u);
    EXPECT_EQ(engine.machine().endOfInterrupts(), 1u);
    // Selects the band again before mapping, since redrawing the menu may have left another one
    // selected.
    page.secondaryBand = 1;
    EXPECT_EQ(page.mapSecondary()[77], 0xC3);
    engine.setExitWhenIdle(true);
    engine.press(0x1000);
    EXPECT_EQ(engine.waitForExit(), 0);
}

}  // namespace
}  // namespace talven
