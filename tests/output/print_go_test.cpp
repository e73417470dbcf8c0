// GO as the PRINT submenu runs it: the range refused when it is empty, the job into the print
// file through sendByte (two GOs, two whole jobs), the same job to a serial printer on a
// pseudo-terminal, Esc in the middle of a job, a printer that is off, and the job state.

#include "output/print_go.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "alter/alter_page.h"
#include "core/file_access.h"
#include "core/settings.h"
#include "core/unwinds.h"
#include "output/print_commands.h"
#include "output/print_page.h"
#include "output/strip_engine.h"
#include "support/host_directory.h"
#include "support/pseudo_terminal.h"
#include "support/test_system.h"
#include "ui/option_texts.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

constexpr std::uint16_t kKeyA = 0x1E61;
constexpr std::uint16_t kEscKey = 0x011B;
constexpr char kFiveBlops[] = "blop blop blop blop blop";

using platform::PortConfig;
using platform::PortTarget;

std::vector<std::uint8_t> readHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

test::TestSystemOptions pageOptions() {
    test::TestSystemOptions o;
    o.blocks = 3;
    o.rowBytes = 128;
    return o;
}

// The corners of a range of `width` bytes from byte `left`, rows `top` … `top + height − 1`,
// as the selection leaves them.
void selectRange(System& system, int left, int width, int top, int height) {
    alter_test::setRange(system, {left, 0, top, left + width, 0, top + height});
}

std::string tones(test::TestSystem& t) {
    return test::toneSequence(t.machine().speaker().takeEvents());
}

PortConfig quiet(PortConfig config) {
    config.report = [](std::string_view) {};
    return config;
}

// The position of the first byte in which two streams differ (the shorter one's size when one
// is the start of the other; the size when they are equal).
std::size_t firstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i == n && a.size() == b.size() ? a.size() : i;
}

// The whole page on the settings' model, two strikes, density 2.
void setUpWholePageJob(System& system, std::uint16_t model) {
    system.settings.setWordAt(Settings::kPrinterModel, model);
    system.settings.setByteAt(Settings::kHeadPins, kPrinterModels[model].headPins);
    system.settings.setByteAt(Settings::kPrintDensity, 2);
    system.settings.setByteAt(Settings::kTwoStrikes, 1);
    selectRange(system, 0, system.page.rowBytes(), 0, system.page.pageRows);
}

// PRINT FILE into `name` on drive C, GO, and the submenu left: the file's bytes.
std::vector<std::uint8_t> goIntoPrintFile(test::TestSystem& t, const char* name) {
    System& system = t.system();
    EXPECT_TRUE(setFileSpec(system, std::string("C:\\") + name));
    EXPECT_TRUE(createPrintFile(system));
    printGoCommand(system);
    closePrintFile(system);
    return readHost(t.driveC() / name);
}

void openPrintFile(test::TestSystem& t) {
    t.system().print.toFile = true;
    ASSERT_TRUE(setFileSpec(t.system(), "C:\\JOB.PRN"));
    ASSERT_TRUE(createFile(t.system()));
}

TEST(PrintGo, AnEmptyRangeIsRefusedWithAPanelAndNothingIsSent) {
    struct Case {
        const char* what;
        int left, width, top, height;
    };
    const Case cases[] = {
        {"no rows", 2, 4, 100, 0},
        {"no bytes", 2, 0, 100, 10},
        {"right of the page", 128, 4, 100, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestSystem t(pageOptions());
        openPrintFile(t);
        selectRange(t.system(), c.left, c.width, c.top, c.height);
        ASSERT_TRUE(t.machine().keyboard().push(kKeyA));
        printGoCommand(t.system());
        EXPECT_EQ(t.machine().keyboard().waiting(), 0u) << "the panel waits for a key";
        EXPECT_EQ(test::toneSequence(t.machine().speaker().takeEvents()), "blip");
        closeFile(t.system());
        EXPECT_TRUE(readHost(t.driveC() / "JOB.PRN").empty());
    }
}

// Each GO writes the whole job of the settings' model into the print file, the same bytes the
// engine gives for that range, and a printer reads the page's dots out of each.
TEST(PrintGo, TwoGosWriteTwoWholeJobsIntoThePrintFile) {
    for (const std::uint16_t model :
         {printer_model::kEpson, printer_model::kToshiba, printer_model::kCanonLbp}) {
        SCOPED_TRACE("model " + std::to_string(model));
        test::TestSystem t(pageOptions());
        System& system = t.system();
        const alter_test::PagePicture page = alter_test::asymmetricPicture(system, 9);
        alter_test::writePage(system, page);
        system.settings.setWordAt(Settings::kPrinterModel, model);
        system.settings.setByteAt(Settings::kHeadPins, kPrinterModels[model].headPins);
        system.settings.setByteAt(Settings::kPrintDensity, 1);
        system.settings.setByteAt(Settings::kTwoStrikes, 1);
        openPrintFile(t);
        selectRange(system, 5, 6, 250, 13);
        printGoCommand(system);
        printGoCommand(system);
        closeFile(system);

        print_test::Printed p;
        p.left = 5;
        p.widthBytes = 6;
        p.top = 250;
        p.height = 13;
        p.paperRow = system.page.pageRows;
        p.paperPel = 1024;
        p.negative = true;
        p.twoStrikes = true;
        PrintArea area;
        area.left = p.left;
        area.widthBytes = p.widthBytes;
        area.top = p.top;
        area.height = p.height;
        area.paperRow = p.paperRow;
        area.paperPel = p.paperPel;
        const auto job =
            preparePrintJob(*printerDriver(model), area, printSetupOf(system.settings));
        ASSERT_TRUE(job.has_value());
        print_test::BufferSink one;
        runPrintJob(system, *job, one);

        const std::vector<std::uint8_t> file = readHost(t.driveC() / "JOB.PRN");
        ASSERT_EQ(file.size(), 2 * one.bytes.size());
        const std::vector<std::uint8_t> first(file.begin(), file.begin() + std::ssize(file) / 2);
        const std::vector<std::uint8_t> second(file.begin() + std::ssize(file) / 2, file.end());
        EXPECT_EQ(first, one.bytes);
        EXPECT_EQ(second, one.bytes);
        const print_test::ModelLanguage& language = print_test::kLanguages[model];
        print_test::expectPrintout(print_test::interpret(language.dialect, first), language,
                                   kPrinterModels[model].headPins, page, p);
        EXPECT_EQ(test::toneSequence(t.machine().speaker().takeEvents()), "");
        EXPECT_FALSE(system.print.secondPass);
        EXPECT_EQ(alter_test::readPicture(system), page);
    }
}

// The same GO once with PRINT FILE and once to COM1, after COM INIT, on a serial printer that is
// a pseudo-terminal: the printer receives exactly the print file's bytes, and nothing more. Each
// job is more than a pseudo-terminal holds, so the printer reads while GO sends.
TEST(PrintGo, ASerialPrinterReceivesExactlyThePrintFilesBytesOfTheSameJob) {
    for (const std::uint16_t model :
         {printer_model::kEpson, printer_model::kHpLaserJet, printer_model::kToshiba}) {
        SCOPED_TRACE("model " + std::to_string(model));
        test::PseudoTerminal pty;
        PortConfig ports;
        ports.com[0] = PortTarget{PortTarget::Kind::Path, pty.slaveName()};
        test::TestSystem t(pageOptions(), quiet(ports));
        System& system = t.system();
        const alter_test::PagePicture page = alter_test::asymmetricPicture(system, 5);
        alter_test::writePage(system, page);
        setUpWholePageJob(system, model);
        system.settings.setWordAt(Settings::kPrinterPort, 3);
        system.settings.setByteAt(Settings::kSerialBaud, 0xE0);
        system.settings.setByteAt(Settings::kSerialFrame, 0x03);

        const std::vector<std::uint8_t> file = goIntoPrintFile(t, "SERIAL.PRN");
        ASSERT_GT(file.size(), 160u * 1024);
        EXPECT_EQ(tones(t), "");

        printToPort(system);
        comInitCommand(system);
        EXPECT_EQ(tones(t), "blip");
        ASSERT_EQ(t.machine().serial().lastParameters(0), std::optional<std::uint8_t>(0xE3));
        std::string received;
        std::thread printer([&] { received = pty.receive(file.size(), std::chrono::seconds(30)); });
        bool ended = false;
        try {
            printGoCommand(system);
        } catch (const EndCommand&) {
            ended = true;
        }
        t.machine().input().pause();  // the menu waits for a key: the port writes what it holds
        printer.join();
        EXPECT_FALSE(ended);
        EXPECT_EQ(tones(t), "");
        const std::vector<std::uint8_t> got(received.begin(), received.end());
        EXPECT_EQ(got.size(), file.size());
        EXPECT_EQ(firstDifference(got, file), file.size()) << "the first byte that differs";
        EXPECT_EQ(pty.receive(1, std::chrono::milliseconds(100)), "");
        EXPECT_EQ(t.machine().serial().characterCalls(0), file.size());
        EXPECT_EQ(alter_test::readPicture(system), page);
    }
}

// Esc while GO sends a long job to LPT1, a printer on a FIFO that the test reads: once 8 KB have
// reached the printer, Esc is pressed. The printer can be at most a FIFO and a port buffer
// behind the job, so the Esc always comes in the middle. GO ends with five blops; the printer got
// the start of the whole job (the same GO into a print file), up to the Esc and a byte, and no
// byte of its end; the page is unchanged.
TEST(PrintGo, EscInTheMiddleOfAJobEndsGoWithFiveBlopsAfterTheStartOfTheJob) {
    test::HostDirectory dir;
    const std::filesystem::path fifo = dir.path() / "printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The printer's end, open before the port opens its own.
    const int printerEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(printerEnd, 0);
    const int capacity = ::fcntl(printerEnd, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);

    PortConfig ports;
    ports.lpt[0] = PortTarget{PortTarget::Kind::Path, fifo.string()};
    test::TestSystemOptions options = pageOptions();
    options.blocks = 8;
    test::TestSystem t(options, quiet(ports));
    System& system = t.system();
    const alter_test::PagePicture page = alter_test::asymmetricPicture(system, 11);
    alter_test::writePage(system, page);
    setUpWholePageJob(system, printer_model::kEpson);
    system.settings.setWordAt(Settings::kPrinterPort, 0);

    constexpr std::size_t kEscAfter = 8192;
    std::vector<std::uint8_t> received;
    std::size_t receivedWhenPressed = 0;
    std::atomic<bool> portClosed{false};
    std::thread printer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::array<std::uint8_t, 4096> buffer{};
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{printerEnd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const ssize_t n = ::read(printerEnd, buffer.data(), buffer.size());
            if (n == 0 && portClosed.load()) break;  // the port has closed its end
            if (n <= 0) continue;
            received.insert(received.end(), buffer.begin(), buffer.begin() + n);
            if (receivedWhenPressed == 0 && received.size() >= kEscAfter) {
                receivedWhenPressed = received.size();
                t.machine().keyboard().push(kEscKey);
            }
        }
    });
    bool ended = false;
    try {
        printGoCommand(system);
    } catch (const EndCommand&) {
        ended = true;
    }
    const std::string heard = tones(t);
    const bool aborted = system.print.aborted;
    t.machine().input().pause();  // the menu waits for a key: the port writes what it holds
    t.machine().printers().close();
    portClosed = true;
    printer.join();
    ::close(printerEnd);

    ASSERT_GE(receivedWhenPressed, kEscAfter) << "Esc was never pressed";
    EXPECT_TRUE(ended);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(heard, kFiveBlops);
    EXPECT_EQ(alter_test::readPicture(system), page);

    const std::vector<std::uint8_t> whole = goIntoPrintFile(t, "WHOLE.PRN");
    EXPECT_EQ(tones(t), "");
    EXPECT_FALSE(system.print.aborted);
    PrintArea area;
    area.widthBytes = system.page.rowBytes();
    area.height = system.page.pageRows;
    area.paperRow = system.page.pageRows;
    area.paperPel = system.page.rowBytes() * 8;
    const auto job =
        preparePrintJob(*printerDriver(printer_model::kEpson), area, printSetupOf(system.settings));
    ASSERT_TRUE(job.has_value());
    ASSERT_FALSE(job->jobEnd.empty());
    const auto slack = static_cast<std::size_t>(capacity) + platform::PortStream::kBufferBytes;
    ASSERT_GT(whole.size(), kEscAfter + slack + job->jobEnd.size());
    ASSERT_TRUE(std::equal(job->jobEnd.rbegin(), job->jobEnd.rend(), whole.rbegin()));

    // The bytes that went out are the job's first ones, and stop before its end.
    ASSERT_LE(received.size(), whole.size() - job->jobEnd.size());
    EXPECT_EQ(firstDifference(received, whole), received.size()) << "the first byte that differs";
    // No more than the printer was behind when Esc was pressed, and the byte after the Esc.
    EXPECT_LE(received.size(), receivedWhenPressed + slack + 1);
    EXPECT_EQ(alter_test::readPicture(system), page);
}

TEST(PrintGo, APrinterThatIsOffEndsTheCommandAfter128TriesOfTheFirstByte) {
    test::TestSystem t(pageOptions());
    t.system().settings.setWordAt(Settings::kPrinterPort, 0);
    selectRange(t.system(), 0, 4, 0, 8);
    EXPECT_THROW(printGoCommand(t.system()), EndCommand);
    EXPECT_EQ(t.machine().printers().characterCalls(0), 128u);
    EXPECT_EQ(test::toneSequence(t.machine().speaker().takeEvents()), "blop blop blop blop blop");
}

TEST(PrintGo, TheJobStartsOnTheFirstPassWithTheHourglassReset) {
    test::TestSystem t(pageOptions());
    System& system = t.system();
    openPrintFile(t);
    system.print.secondPass = true;
    system.start.progressPhase = 3;
    system.settings.setByteAt(Settings::kTwoStrikes, 1);
    selectRange(system, 0, 2, 0, 16);  // IBM: 2 strips, 4 passes, no tick
    printGoCommand(system);
    EXPECT_EQ(system.start.progressPhase, 0);
    EXPECT_FALSE(system.print.secondPass);
    closeFile(system);
    const print_test::Printout out =
        print_test::interpret(print_test::Dialect::Epson, readHost(t.driveC() / "JOB.PRN"));
    EXPECT_TRUE(out.faults.empty());
    EXPECT_EQ(out.passes.size(), 4u);
}

}  // namespace
}  // namespace talven
