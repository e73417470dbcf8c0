// PRINT PRINTER and PRINT FILE in the running program: the submenu and its carriage commands on
// a printer that is off, on a file, on a serial printer set up through CONFIG; the print file's
// name prompt, overwrite question and "ERROR OPENING FILE" loop, and the file closed when the
// submenu is left.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"
#include "scenarios/menu_screen.h"
#include "support/pseudo_terminal.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::drawnSince;
using test::menuShown;
using test::ScenarioDir;
using test::ScenarioRun;
namespace keys = test::keys;

constexpr char kPrintStrip[] = "PRINTER FILE    CAPCard";
constexpr char kJobStrip[] = "RANGE   PAGE    LINEF   GO      CONFIG  SPACE";
constexpr char kComStrip[] = "BAUD    PARITY  INIT    1       2       3";
constexpr char kFiveBlops[] = "blop blop blop blop blop";
constexpr std::uint16_t kF9 = 0x4300;
constexpr char kBrowserLine[] = "Use Up and Down Arrows to View Files";

std::string readHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeHost(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::string tones(ScenarioRun& run) {
    return test::toneSequence(run.engine().machine().speaker().takeEvents());
}

// Menu items one at a time: a print command reads the keyboard empty before every byte it
// sends (keys typed ahead of it are discarded, Esc stops it), so each waits for the menu.
void items(ScenarioRun& run, std::string_view letters) {
    for (const char letter : letters) run.type(std::string(1, letter));
}

platform::PortConfig lpt1File(const std::filesystem::path& file) {
    platform::PortConfig ports;
    ports.lpt[0] = platform::PortTarget{platform::PortTarget::Kind::Path, file.string()};
    ports.report = [](std::string_view) {};
    return ports;
}

TEST(PrintRun, APrinterThatIsOffTakes128TriesAndFiveBlopsThenThePrintMenuIsBack) {
    ScenarioDir dir;
    ScenarioRun run(dir);
    run.start();
    run.type("PP");
    EXPECT_EQ(menuShown(run.engine()).strip, kJobStrip);
    tones(run);
    run.type("P");
    EXPECT_EQ(tones(run), kFiveBlops);
    EXPECT_EQ(run.engine().machine().printers().characterCalls(0), 128u);
    EXPECT_EQ(menuShown(run.engine()).strip, kPrintStrip);
    EXPECT_EQ(menuShown(run.engine()).highlighted, 0);
    EXPECT_EQ(run.quit(), 0);
}

TEST(PrintRun, PageLinefAndSpaceGoToThePrinterAndTheSubmenuStays) {
    ScenarioDir dir;
    const std::filesystem::path out = dir.path() / "printer.out";
    ScenarioRun run(dir, lpt1File(out));
    run.start();
    run.type("PP");
    tones(run);
    for (const char* item : {"P", "L", "S", "P"}) {
        run.type(item);
        EXPECT_EQ(tones(run), "blip") << item;
        EXPECT_EQ(menuShown(run.engine()).strip, kJobStrip) << item;
    }
    EXPECT_EQ(readHost(out), "\f\r\n \f");  // each command's bytes are out once it waits again
    EXPECT_EQ(run.quit(), 0);
}

TEST(PrintRun, ASerialPrinterSetUpThroughConfigGetsTheLineAndTheBytes) {
    ScenarioDir dir;
    test::PseudoTerminal pty;
    platform::PortConfig ports;
    ports.com[1] = platform::PortTarget{platform::PortTarget::Kind::Path, pty.slaveName()};
    ports.report = [](std::string_view) {};
    ScenarioRun run(dir, ports);
    run.start();
    run.type("PPCPC2");  // PRINT PRINTER CONFIG PORT COM 2
    run.press(keys::kSpace);
    run.type("CB2");  // COM BAUD 2400
    run.press(keys::kSpace);
    EXPECT_EQ(menuShown(run.engine()).strip, kComStrip);
    run.type("PE");  // PARITY E,7,1
    run.press(keys::kSpace);
    tones(run);
    run.type("I");  // INIT
    EXPECT_EQ(tones(run), "blip");
    EXPECT_EQ(menuShown(run.engine()).strip, kComStrip);
    EXPECT_EQ(run.engine().machine().serial().lastParameters(1), 0xA0 | 0x1A);
    const termios line = pty.line();
    EXPECT_EQ(::cfgetospeed(&line), B2400);
    run.press(keys::kEsc, 3);  // COM, PORT, CONFIG
    EXPECT_EQ(menuShown(run.engine()).strip, kJobStrip);
    items(run, "PLS");
    EXPECT_EQ(pty.receive(4), "\f\r\n ");
    const Settings& s = run.system().settings;
    EXPECT_EQ(s.wordAt(Settings::kPrinterPort), 4);
    EXPECT_EQ(s.byteAt(Settings::kSerialBaud), 0xA0);
    EXPECT_EQ(s.byteAt(Settings::kSerialFrame), 0x1A);
    EXPECT_EQ(run.quit(), 0);
}

TEST(PrintRun, PrintFileAsksTheNameKeepsTheFileOpenInTheSubmenuAndClosesItAfter) {
    ScenarioDir dir;
    writeHost(dir.path() / "OLD.PRN", "old print file");
    ScenarioRun run(dir);
    run.start();
    run.type("PF");
    std::size_t mark = run.press(kF9);
    run.type("JOB.PRN\r");
    EXPECT_EQ(menuShown(run.engine()).strip, kJobStrip);
    EXPECT_NE(run.system().files.currentFile, 0);
    items(run, "PLS");
    EXPECT_EQ(run.engine().machine().printers().characterCalls(0), 0u);  // no port involved
    run.press(keys::kEsc);
    EXPECT_EQ(run.system().files.currentFile, 0);
    EXPECT_EQ(menuShown(run.engine()).strip, kPrintStrip);
    EXPECT_EQ(readHost(dir.path() / "JOB.PRN"), "\f\r\n ");

    // The same name again (typed, it is the one file the list shows: Enter picks it): the
    // overwrite question; "y" starts the file afresh.
    run.type("F");
    run.press(kF9);
    run.type("JOB.PRN\r");
    mark = run.press(keys::kEnter);
    EXPECT_TRUE(drawnSince(run.engine(), mark, "JOB.PRN already exists. Write over it? (y/n)"));
    run.type("y");
    EXPECT_EQ(menuShown(run.engine()).strip, kJobStrip);
    run.type("S");
    run.press(keys::kEsc);
    EXPECT_EQ(readHost(dir.path() / "JOB.PRN"), " ");

    // After PRINT FILE the port is the printer again: an unmapped LPT1 is off.
    tones(run);
    items(run, "PP");
    EXPECT_EQ(tones(run), kFiveBlops);
    EXPECT_EQ(run.engine().machine().printers().characterCalls(0), 128u);
    EXPECT_EQ(readHost(dir.path() / "JOB.PRN"), " ");
    EXPECT_EQ(readHost(dir.path() / "OLD.PRN"), "old print file");
    EXPECT_EQ(run.quit(), 0);
}

TEST(PrintRun, AFileThatCannotBeCreatedShowsErrorOpeningFileAndAsksAgain) {
    ScenarioDir dir;
    writeHost(dir.path() / "OLD.PRN", "old print file");
    writeHost(dir.path() / "LOCKED.PRN", "read only");
    ::chmod((dir.path() / "LOCKED.PRN").c_str(), 0444);
    ScenarioRun run(dir);
    run.start();
    struct Case {
        const char* name;
        const char* answer;
    };
    // Keeping the old file is refused like a file that cannot be made.
    for (const Case& c : {Case{"OLD.PRN\r", "n"}, Case{"LOCKED.PRN\r", "y"}}) {
        SCOPED_TRACE(c.name);
        run.type("PF");
        run.press(kF9);
        run.type(c.name);
        run.press(keys::kEnter);  // the file the list shows
        tones(run);
        const std::size_t mark = run.type(c.answer);
        EXPECT_EQ(tones(run), "blip");
        EXPECT_TRUE(drawnSince(run.engine(), mark, "ERROR OPENING FILE"));
        EXPECT_TRUE(drawnSince(run.engine(), mark, "PRESS ANY KEY TO CONTINUE"));
        const std::size_t again = run.press(keys::kSpace);
        EXPECT_TRUE(drawnSince(run.engine(), again, kBrowserLine));  // the name is asked again
        run.press(keys::kEsc);  // Esc ends PRINT FILE, and its PRINT menu with it
        EXPECT_EQ(menuShown(run.engine()).strip, test::kRootStrip);
        EXPECT_EQ(run.system().files.currentFile, 0);
        EXPECT_FALSE(run.system().print.toFile);
    }
    EXPECT_EQ(readHost(dir.path() / "OLD.PRN"), "old print file");
    EXPECT_EQ(readHost(dir.path() / "LOCKED.PRN"), "read only");
    EXPECT_EQ(run.quit(), 0);
}

TEST(PrintRun, TheLastBytesOfAPrintFileMeetTheDiskErrorPromptWhenTheDiskIsFull) {
    ScenarioDir dir;
    writeHost(dir.path() / "OLD.PRN", "x");
    ScenarioRun run(dir);
    run.start();
    run.type("PF");
    run.press(kF9);
    run.type("FULL.PRN\r");
    items(run, "PL");
    run.engine().machine().dos().injectFault('C', platform::InjectedFault::DiskFull, 1);
    const std::size_t mark = run.press(keys::kEsc);  // leaving closes the file: the bytes go out
    EXPECT_TRUE(drawnSince(run.engine(), mark, "An error has occurred while TALVEN was trying to"));
    run.type("2");  // retry: the fault is spent
    EXPECT_EQ(readHost(dir.path() / "FULL.PRN"), "\f\r\n");
    EXPECT_EQ(menuShown(run.engine()).strip, kPrintStrip);
    EXPECT_EQ(run.system().files.currentFile, 0);
    EXPECT_EQ(run.quit(), 0);
}

TEST(PrintRun, ThePrinterSettingsSurviveKeepAndARestart) {
    ScenarioDir dir;
    {
        ScenarioRun run(dir);
        run.start();
        run.type("ECP");  // ENVIRN CONFIG PRINTER
        for (const char* item : {"PC3", "D5", "ST", "NP"}) {  // COM3, density 5, two, positive
            run.type(item);
            run.press(keys::kSpace);
            if (std::string_view(item).size() == 3) run.press(keys::kEsc);  // PORT's own level
        }
        run.type("PCB9");  // PORT COM BAUD 9600
        run.press(keys::kSpace);
        run.type("PI");  // PARITY I,7,1
        run.press(keys::kSpace);
        run.press(keys::kEsc, 3);  // COM, PORT, PRINTER
        run.type("K");
        EXPECT_EQ(run.quit(), 0);
    }
    ScenarioRun again(dir);
    again.start();
    const Settings& s = again.system().settings;
    EXPECT_EQ(s.wordAt(Settings::kPrinterPort), 5);
    EXPECT_EQ(s.byteAt(Settings::kPrintDensity), 4);
    EXPECT_EQ(s.byteAt(Settings::kTwoStrikes), 1);
    EXPECT_EQ(s.byteAt(Settings::kPrintNegative), 0);
    EXPECT_EQ(s.byteAt(Settings::kSerialBaud), 0xE0);
    EXPECT_EQ(s.byteAt(Settings::kSerialFrame), 0x02);
    EXPECT_EQ(again.quit(), 0);
}

}  // namespace
}  // namespace talven
