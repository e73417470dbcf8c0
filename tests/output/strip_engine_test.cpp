// The strip engine and the drivers, judged by a printer: every model's stream is read back by
// the test's interpreter of its printer language and the dots it puts down are compared with
// the page, pass by pass.

#include "output/strip_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "alter/alter_page.h"
#include "core/system.h"
#include "output/print_page.h"
#include "output/printer_drivers.h"
#include "support/test_system.h"
#include "ui/option_texts.h"

namespace talven {
namespace {

using alter_test::PagePicture;
using print_test::BufferSink;
using print_test::interpret;
using print_test::kLanguages;
using print_test::ModelLanguage;
using print_test::Printed;
using print_test::Printout;
using test::TestSystem;
using test::TestSystemOptions;

// Three conventional bands of 128-byte rows, and the built-in EMS driver when `emsKB` is not 0.
TestSystemOptions pageOptions(std::uint32_t emsKB = 0) {
    TestSystemOptions o;
    o.blocks = 3;
    o.rowBytes = 128;
    if (emsKB != 0) o.emsKB = emsKB;
    return o;
}

PrintArea areaOf(const Printed& p) {
    PrintArea a;
    a.left = p.left;
    a.widthBytes = p.widthBytes;
    a.top = p.top;
    a.height = p.height;
    a.paperRow = p.paperRow;
    a.paperPel = p.paperPel;
    return a;
}

struct Job {
    std::vector<std::uint8_t> bytes;
    PrintJob job;
};

Job printOn(System& system, std::uint16_t model, const Printed& p, std::uint8_t density) {
    PrintSetup setup;
    setup.density = density;
    setup.negative = p.negative;
    setup.twoStrikes = p.twoStrikes;
    const std::optional<PrintJob> job = preparePrintJob(*printerDriver(model), areaOf(p), setup);
    EXPECT_TRUE(job.has_value());
    if (!job) return {};
    BufferSink sink;
    runPrintJob(system, *job, sink);
    return {sink.bytes, *job};
}

int stripRowsOf(std::uint16_t model) {
    return kPrinterModels[model].headPins;
}

// A small range whose rows cross the boundary of bands 0 and 1 (rows 255 | 256 of a page of
// 128-byte rows), narrow and off the page's left edge, and not a whole number of strips high
// for any head: the last strip takes its missing rows from below the range.
Printed smallRange(const System& system, bool negative, bool twoStrikes) {
    Printed p;
    p.left = 3;
    p.widthBytes = 5;
    p.top = 229;
    p.height = 41;
    p.paperRow = system.page.pageRows;
    p.paperPel = system.page.rowBytes() * 8;
    p.negative = negative;
    p.twoStrikes = twoStrikes;
    return p;
}

TEST(StripEngine, EveryModelDensityAndStrikePrintsThePageAsItIs) {
    TestSystem ts(pageOptions());
    System& system = ts.system();
    const PagePicture page = alter_test::asymmetricPicture(system, 7);
    alter_test::writePage(system, page);
    for (const ModelLanguage& language : kLanguages) {
        for (std::uint8_t density = 0; density < 6; ++density) {
            for (const bool twoStrikes : {false, true}) {
                for (const bool negative : {true, false}) {
                    SCOPED_TRACE("model " + std::to_string(language.model) + " density " +
                                 std::to_string(density) + (twoStrikes ? " two" : " one") +
                                 (negative ? " negative" : " positive"));
                    const Printed p = smallRange(system, negative, twoStrikes);
                    const Job run = printOn(system, language.model, p, density);
                    const Printout out = interpret(language.dialect, run.bytes);
                    print_test::expectPrintout(out, language, stripRowsOf(language.model), page, p);
                    EXPECT_FALSE(system.print.secondPass);
                }
            }
        }
    }
    EXPECT_EQ(alter_test::readPicture(system), page) << "printing changed the page";
}

// The same on pages whose strips cross from a conventional band into an EMS band and from one
// EMS band into the next, both seen through the page frame's windows.
TEST(StripEngine, StripsAcrossEmsBandsPrintThePageAsItIs) {
    struct Case {
        const char* what;
        int top;
    };
    const Case cases[] = {{"conventional into EMS", 760}, {"EMS into EMS", 1017}};
    TestSystem ts(pageOptions(1024));
    ASSERT_TRUE(ts.allocateEms(512));
    System& system = ts.system();
    system.page.recomputeLength();
    const PagePicture page = alter_test::asymmetricPicture(system, 11);
    alter_test::writePage(system, page);
    for (const Case& c : cases) {
        for (const std::uint16_t model :
             {printer_model::kIbm, printer_model::kCItoh8510, printer_model::kToshiba,
              printer_model::kEpsonLq, printer_model::kHpLaserJet}) {
            SCOPED_TRACE(std::string(c.what) + " model " + std::to_string(model));
            Printed p = smallRange(system, true, false);
            p.top = c.top;
            p.height = 30;
            const Job run = printOn(system, model, p, 2);
            const ModelLanguage& language = kLanguages[model];
            print_test::expectPrintout(interpret(language.dialect, run.bytes), language,
                                       stripRowsOf(model), page, p);
        }
    }
    EXPECT_EQ(alter_test::readPicture(system), page) << "printing changed the page";
}

// The page's end and, for the converter, the picture's right edge: no dots past them, also
// in negative, where the page's zero bits would otherwise print.
TEST(StripEngine, NothingPrintsPastThePaper) {
    TestSystem ts(pageOptions());
    System& system = ts.system();
    const PagePicture page = alter_test::asymmetricPicture(system, 3);
    alter_test::writePage(system, page);
    struct Case {
        const char* what;
        int top, height, paperRow, paperPel;
    };
    const int rows = system.page.pageRows;
    const Case cases[] = {
        {"the last strip runs past the page's last row", rows - 5, 5, rows, 1024},
        {"a picture ending inside the range's last strip", 100, 10, 105, 1024},
        {"a picture ending inside a byte", 100, 10, rows, 3 * 8 + 21},
    };
    for (const Case& c : cases) {
        for (const ModelLanguage& language : kLanguages) {
            SCOPED_TRACE(std::string(c.what) + " model " + std::to_string(language.model));
            Printed p = smallRange(system, true, false);
            p.top = c.top;
            p.height = c.height;
            p.paperRow = c.paperRow;
            p.paperPel = c.paperPel;
            const Job run = printOn(system, language.model, p, 0);
            print_test::expectPrintout(interpret(language.dialect, run.bytes), language,
                                       stripRowsOf(language.model), page, p);
        }
    }
}

TEST(StripEngine, ThePrimaryCursorEndsOnTheLastStripsTopBand) {
    TestSystem ts(pageOptions());
    System& system = ts.system();
    struct Case {
        std::uint16_t model;
        int top, height, band;
    };
    // 24-pin strips from row 240: 240, 264; the last starts in band 1. 8-pin strips from 244:
    // 244, 252 (crossing into band 1, then back on band 0).
    const Case cases[] = {{printer_model::kEpsonLq, 240, 30, 1}, {printer_model::kIbm, 244, 16, 0}};
    for (const Case& c : cases) {
        Printed p = smallRange(system, true, false);
        p.top = c.top;
        p.height = c.height;
        system.page.primaryBand = 2;
        printOn(system, c.model, p, 0);
        EXPECT_EQ(system.page.primaryBand, c.band) << "model " << c.model;
    }
}

TEST(StripEngine, TheHourglassTurnsWhenThePassesLeftAreAMultipleOfEight) {
    TestSystem ts(pageOptions());
    System& system = ts.system();
    struct Case {
        std::uint16_t model;
        int height;
        bool twoStrikes;
        int ticks;
    };
    const Case cases[] = {
        {printer_model::kEpson, 100, false, 1},  // 13 passes: at 8
        {printer_model::kEpson, 100, true, 3},   // 26 passes: at 24, 16, 8
        {printer_model::kEpson, 56, false, 0},   // 7 passes
        {printer_model::kCanonLbp, 40, false, 5},
    };
    for (const Case& c : cases) {
        Printed p = smallRange(system, true, c.twoStrikes);
        p.top = 0;
        p.height = c.height;
        system.start.progressPhase = 0;
        printOn(system, c.model, p, 0);
        EXPECT_EQ(system.start.progressPhase, c.ticks % 6) << "model " << c.model;
    }
}

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// The commands around the graphics, byte for byte, one density per model.
TEST(PrinterDrivers, JobAndStripHeadersAreTheModelsCommands) {
    using namespace std::string_view_literals;
    struct Case {
        std::uint16_t model;
        std::uint8_t density;
        int widthBytes;
        int height;
        bool twoStrikes;
        std::string_view jobStart, stripStart, stripEnd, jobEnd;
    };
    const Case cases[] = {
        {printer_model::kIbm, 4, 100, 8, false, "\x1b\x33\x18"sv, "\r\x1b*\x04\x20\x03"sv, "\r\n",
         "\r\n"},
        {printer_model::kHpLaserJet, 0, 128, 3, false, "\r\x1b*t75R\x1b*r1A", "\x1b*b0128W", "",
         "\x1b*rB"},
        {printer_model::kHpLaserJet, 3, 5, 3, false, "\r\x1b*t300R\x1b*r1A", "\x1b*b05W", "",
         "\x1b*rB"},
        {printer_model::kRicoh, 2, 100, 50, false, "\x1b\x12G3,800,50,3,,\x40", "", "", ""},
        {printer_model::kEpson, 3, 100, 8, false, "\x1b\x41\x08", "\r\x1bZ\x20\x03", "\r\n",
         "\r\n"},
        {printer_model::kCItoh8510, 1, 100, 8, false, "\x1bT16\r\x1b\x45\r", "\r\x1bS0800", "\r\n",
         "\r\n"},
        {printer_model::kCanonLbp, 5, 100, 50, false,
         "\x1b;\x9b"
         "5000;100;300;.r",
         "", "", ""},
        {printer_model::kToshiba, 2, 80, 24, false, "\x1b>\r\x1bL07", "\r\x1b\x1d\x30\x36\x34\x30",
         "\r\n", "\r\n"},
        {printer_model::kGemini, 2, 10, 6, false, "\x1b\x33\x10", "\r\x1by\x50\x00"sv, "\r\n",
         "\r\n"},
        {printer_model::kOkidata, 0, 10, 7, false, "\x1c\x03", "\x03\x0e", "\r\n", "\x03\x02\x1e"},
        {printer_model::kCentronix, 1, 10, 6, false, "\x1b%1", "\r", "\r\n", "2"},
        {printer_model::kProprinter, 1, 10, 8, false, "\x1b\x33\x18", "\r\x1bL\x50\x00"sv, "\r\n",
         "\r\n"},
        {printer_model::kNecPinwriter, 0, 10, 24, false, "\x1b\x41\x08", "\r\x1cZ\x50\x00"sv,
         "\r\n", "\r\n"},
        {printer_model::kProprinter24, 2, 10, 24, false, "", "\x1bJ\x1c\r\x1b[g\xf1\x00\x0b"sv, "",
         ""},
        {printer_model::kEpsonLq, 1, 10, 24, false, "\x1b\x33\x18", "\r\n\x1b*\x21\x50\x00"sv, "",
         "\r\n"},
        // With two strikes the page printers' headers count the rows that are sent.
        {printer_model::kRicoh, 0, 100, 50, true, "\x1b\x12G3,800,100,1,,\x40", "", "", ""},
        {printer_model::kCanonLbp, 0, 100, 50, true,
         "\x1b;\x9b"
         "10000;100;75;.r",
         "", "", ""},
    };
    TestSystem ts(pageOptions());
    System& system = ts.system();
    for (const Case& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + " density " + std::to_string(c.density));
        Printed p = smallRange(system, true, c.twoStrikes);
        p.left = 0;
        p.widthBytes = c.widthBytes;
        p.top = 0;
        p.height = c.height;
        const Job run = printOn(system, c.model, p, c.density);
        EXPECT_EQ(run.job.jobStart, bytesOf(c.jobStart));
        EXPECT_EQ(run.job.stripStart, bytesOf(c.stripStart));
        EXPECT_EQ(run.job.stripEnd, bytesOf(c.stripEnd));
        EXPECT_EQ(run.job.jobEnd, bytesOf(c.jobEnd));
        // The stream: the job header, the first strip header, …, the last strip's end and the
        // job's end.
        const std::vector<std::uint8_t> head =
            bytesOf(std::string(c.jobStart) + std::string(c.stripStart));
        const std::vector<std::uint8_t> tail =
            bytesOf(std::string(c.stripEnd) + std::string(c.jobEnd));
        ASSERT_GE(run.bytes.size(), head.size() + tail.size());
        EXPECT_TRUE(std::equal(head.begin(), head.end(), run.bytes.begin()));
        EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), run.bytes.rbegin()));
    }
}

TEST(PrinterDrivers, DataBytesStayInTheRangeTheirPrinterReads) {
    TestSystem ts(pageOptions());
    System& system = ts.system();
    const PagePicture page = alter_test::asymmetricPicture(system, 5);
    alter_test::writePage(system, page);
    for (const bool negative : {true, false}) {
        const Printed p = smallRange(system, negative, false);
        // Toshiba: bits 7 and 6 carry no pin and are inverted with the rest.
        const Printout toshiba = interpret(print_test::Dialect::Toshiba,
                                           printOn(system, printer_model::kToshiba, p, 0).bytes);
        ASSERT_FALSE(toshiba.passes.empty());
        for (const print_test::Pass& pass : toshiba.passes) {
            for (const std::uint8_t b : pass.data) {
                if (negative) {
                    ASSERT_GE(b, 0xC0);
                } else {
                    ASSERT_LT(b, 0x40);
                }
            }
        }
        // Okidata: the first pel column of the first strip is made the graphics escape, 0x03
        // (its two top rows print), and it arrives as a data byte.
        PagePicture escape = page;
        for (int k = 0; k < 8; ++k) {
            const bool dot = k < 2;
            std::uint8_t& b = escape.at(p.top + k, p.left);
            b = static_cast<std::uint8_t>(dot != negative ? b | 0x80 : b & 0x7F);
        }
        alter_test::writePage(system, escape);
        const Printout okidata = interpret(print_test::Dialect::Okidata,
                                           printOn(system, printer_model::kOkidata, p, 0).bytes);
        print_test::expectPrintout(okidata, kLanguages[printer_model::kOkidata],
                                   stripRowsOf(printer_model::kOkidata), escape, p);
        ASSERT_FALSE(okidata.passes.empty());
        EXPECT_EQ(okidata.passes[0].data[0], 0x03);
        alter_test::writePage(system, page);
    }
}

// A count that does not fit its command refuses the job; the free-form numbers grow instead.
TEST(PrinterDrivers, CountsThatDoNotFitTheirCommandRefuseTheJob) {
    struct Case {
        std::uint16_t model;
        int widthBytes;
        int height;
        bool prints;
    };
    const Case cases[] = {
        {printer_model::kCItoh8510, 1249, 8, true},   // 9992 pels: four digits
        {printer_model::kCItoh8510, 1250, 8, false},  // 10000 pels
        {printer_model::kToshiba, 1250, 24, false},
        {printer_model::kProprinter24, 2730, 24, true},  // 3 × 21840 + 1 = 65521
        {printer_model::kProprinter24, 2731, 24, false},
        {printer_model::kIbm, 8191, 8, true},
        {printer_model::kIbm, 8192, 8, false},  // 65536 pels
        {printer_model::kCanonLbp, 1024, 32767, true},
        {printer_model::kHpLaserJet, 12345, 1, true},
    };
    for (const Case& c : cases) {
        PrintArea a;
        a.widthBytes = c.widthBytes;
        a.height = c.height;
        EXPECT_EQ(preparePrintJob(*printerDriver(c.model), a, PrintSetup{}).has_value(), c.prints)
            << "model " << c.model << " width " << c.widthBytes;
    }
    // The widest and longest range a page can have fits every model's counts: the workbench
    // never refuses a job.
    for (const PrinterDriver& driver : printerDrivers()) {
        PrintArea page;
        page.widthBytes = 1024;
        page.height = 32767;
        for (const bool twoStrikes : {false, true}) {
            PrintSetup setup;
            setup.twoStrikes = twoStrikes;
            EXPECT_TRUE(preparePrintJob(driver, page, setup).has_value()) << driver.name;
        }
    }
    PrintArea wide;
    wide.widthBytes = 1024;
    wide.height = 32767;
    EXPECT_EQ(
        preparePrintJob(*printerDriver(printer_model::kCanonLbp), wide, PrintSetup{})->jobStart,
        bytesOf("\x1b;\x9b"
                "33553408;1024;75;.r"));
    wide.widthBytes = 12345;
    wide.height = 1;
    EXPECT_EQ(
        preparePrintJob(*printerDriver(printer_model::kHpLaserJet), wide, PrintSetup{})->stripStart,
        bytesOf("\x1b*b12345W"));
}

TEST(PrinterDrivers, TheTableCoversEveryModelWithItsName) {
    ASSERT_EQ(printerDrivers().size(), kPrinterModels.size());
    for (const PrinterModelInfo& info : kPrinterModels) {
        const PrinterDriver* driver = printerDriver(info.model);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->name, info.text);
        EXPECT_EQ(driver->pins, info.headPins);
    }
    EXPECT_EQ(printerDriver(14), nullptr);
    EXPECT_EQ(printerDriver(0xFFFF), nullptr);
}

}  // namespace
}  // namespace talven
