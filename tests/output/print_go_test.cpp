// GO as the PRINT submenu runs it: the range refused when it is empty, the job into the print
// file through sendByte (two GOs, two whole jobs), a printer that is off, and the job state.

#include "output/print_go.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "alter/alter_page.h"
#include "core/file_access.h"
#include "core/settings.h"
#include "core/unwinds.h"
#include "output/print_page.h"
#include "output/strip_engine.h"
#include "support/test_system.h"
#include "ui/option_texts.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

constexpr std::uint16_t kKeyA = 0x1E61;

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
