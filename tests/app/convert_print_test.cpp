// talven-convert --print: the printer stream of the whole picture, read back by the test's
// printer and compared with the picture's pels; the paper below and right of the picture stays
// blank.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/convert_arguments.h"
#include "output/print_page.h"
#include "output/printer_language.h"
#include "peers/peer_support.h"
#include "shell/menu_loop.h"
#include "shell/menu_tree.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "ui/option_texts.h"

namespace talven {
namespace {

namespace fs = std::filesystem;
using print_test::kLanguages;
using print_test::ModelLanguage;

const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

using Scratch = test::ScratchDir;

// Raw stream buffer iterators keep every byte, whitespace included. A file that cannot be opened
// gives an empty vector and no error, so comparing two results proves nothing unless a caller also
// knows the data is there.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture with no symmetry, 37 × 29 pels: neither a whole number of bytes wide nor of any
// head's strips high.
constexpr int kWidth = 37;
constexpr int kHeight = 29;
// Feeds both the input file and the expected page, so the two agree by construction. White at (3,
// 0), since 21 % 5 = 1, but black at (0, 3), since 39 % 5 = 4: swapped axes would show.
bool white(int x, int y) {
    return ((x * 7 + y * 13) ^ (x * y)) % 5 < 2;
}

// The picture as the page holds it: a set bit is a white pel.
alter_test::PagePicture pagePicture() {
    alter_test::PagePicture p;
    // 37 pels round up to 5 bytes a row, which leaves three padding bits after the last pel. They
    // stay 0 from the assign below, because the loop stops at kWidth.
    p.rowBytes = (kWidth + 7) / 8;
    p.rows = kHeight;
    p.bytes.assign(static_cast<std::size_t>(p.rowBytes * p.rows), 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The leftmost pel is the high bit: x = 10 sets 0x20 in byte 1.
            if (white(x, y)) p.at(y, x / 8) |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return p;
}

// The expected printout for the full picture. widthBytes covers 40 pels, but paperPel stays at 37,
// so the padding bits are told apart from the picture.
print_test::Printed wholePicture(bool negative, bool twoStrikes) {
    print_test::Printed p;
    p.widthBytes = (kWidth + 7) / 8;
    p.height = kHeight;
    p.paperRow = kHeight;
    p.paperPel = kWidth;
    p.negative = negative;
    p.twoStrikes = twoStrikes;
    return p;
}

TEST(TalvenConvertPrint, EveryModelPrintsThePictureAndBlankPaperAroundIt) {
    // The ofstream below is a temporary that dies at the end of its statement, so in.pbm is
    // flushed and closed before the converter opens it.
    Scratch s;
    { std::ofstream(s.dir / "in.pbm", std::ios::binary) << test::pbmOf(kWidth, kHeight, white); }
    const alter_test::PagePicture page = pagePicture();
    struct Variant {
        std::vector<std::string> options;
        bool negative;
        bool twoStrikes;
    };
    // Without options the print is expected negative with one strike. The second variant turns
    // both round and also passes a density, which has no field in the expectation.
    const Variant variants[] = {
        {{}, true, false},
        {{"--positive", "--strikes", "2", "--density", "4"}, false, true},
    };
    for (const ModelLanguage& language : kLanguages) {
        for (const Variant& v : variants) {
            SCOPED_TRACE("model " + std::to_string(language.model) +
                         (v.twoStrikes ? " positive, two strikes" : ""));
            std::vector<std::string> argv = {kConvert, s.path("in.pbm"), s.path("out.prn"),
                                             "--print", std::to_string(language.model)};
            argv.insert(argv.end(), v.options.begin(), v.options.end());
            const test::ProgramResult r = test::runProgram(argv);
            // Every run writes the same out.prn, so stopping on a failure keeps an earlier run's
            // stream from being checked in its place.
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const print_test::Printout out =
                print_test::interpret(language.dialect, readBytes(s.path("out.prn")));
            // The number given to --print also indexes kPrinterModels, so the head's pin count
            // belongs to the model that was run.
            print_test::expectPrintout(out, language, kPrinterModels[language.model].headPins, page,
                                       wholePicture(v.negative, v.twoStrikes));
        }
    }
}

TEST(TalvenConvertPrint, StandardOutputAndModelItemsGiveTheSameStream) {
    Scratch s;
    { std::ofstream(s.dir / "in.pbm", std::ios::binary) << test::pbmOf(kWidth, kHeight, white); }
    const test::ProgramResult byNumber = test::runProgram(
        {kConvert, s.path("in.pbm"), s.path("a.prn"), "--print", "13", "--density", "2"});
    ASSERT_EQ(byNumber.exitCode, 0) << byNumber.err;
    const test::ProgramResult byItem =
        test::runProgram({kConvert, s.path("in.pbm"), "-", "--print", "lqNNNN", "--density", "2"});
    ASSERT_EQ(byItem.exitCode, 0) << byItem.err;
    const std::vector<std::uint8_t> file = readBytes(s.path("a.prn"));
    // Standard output must hold the stream alone; a single message printed there would break the
    // equality.
    EXPECT_EQ(std::vector<std::uint8_t>(byItem.out.begin(), byItem.out.end()), file);
    // Two empty streams would compare equal, and a missing file reads as empty.
    EXPECT_FALSE(file.empty());
}

// "|COMMAND" as OUT: the shell's command gets the same stream on its standard input; one that
// fails fails the print with one line.
TEST(TalvenConvertPrint, ACommandTargetGetsTheStreamAndItsFailureIsTheConvertersToo) {
    Scratch s;
    { std::ofstream(s.dir / "in.pbm", std::ios::binary) << test::pbmOf(kWidth, kHeight, white); }
    ASSERT_EQ(test::runProgram({kConvert, s.path("in.pbm"), s.path("a.prn"), "--print", "EPSON"})
                  .exitCode,
              0);
    // The inner quotes are for the shell that runs the command, so a space in the scratch path
    // does not split it.
    const test::ProgramResult piped = test::runProgram(
        {kConvert, s.path("in.pbm"), "|cat > '" + s.path("b.prn") + "'", "--print", "EPSON"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // This also needs the converter to wait for the command to end: b.prn is read as soon as the
    // converter exits.
    EXPECT_EQ(readBytes(s.path("b.prn")), readBytes(s.path("a.prn")));

    // This command ends without reading its input. The converter must still report status 3, while
    // its own exit code is 1.
    const std::string command = "|exit 3";
    const test::ProgramResult failed =
        test::runProgram({kConvert, s.path("in.pbm"), command, "--print", "EPSON"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_NE(failed.err.find(command + ": the command ended with status 3"), std::string::npos)
        << failed.err;
}

// Neither path exists, so a converter that opened its input first would complain about the file
// and not the option. Bad options exit with 2, unlike the 1 of a failed print.
TEST(TalvenConvertPrint, PrintOptionsAreCheckedBeforeAnythingIsRead) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The numbers sit just past their limits, such as 14 after 13. The other cases are options
    // that lack --print or clash with it.
    const Case cases[] = {
        {{"--print", "14"}, "--print wants a printer model number 0 to 13"},
        {{"--print", "LASER"}, "--print wants a printer model number 0 to 13"},
        {{"--print", "3", "--density", "7"}, "--density wants 1 to 6"},
        {{"--print", "3", "--strikes", "3"}, "--strikes wants 1 or 2"},
        {{"--positive"}, "--positive goes with --print"},
        {{"--density", "2"}, "--density goes with --print"},
        {{"--print", "3", "--to", "PBM"}, "it takes no --to"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {kConvert, "/nonexistent/in.pbm", "/nonexistent/out"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const test::ProgramResult r = test::runProgram(argv);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The names --print takes are the items of ENVIRN CONFIG PRINTER MODEL DOT and LASER.
TEST(TalvenConvertPrint, ModelNamesAreTheMenuItems) {
    const MenuNode& config = printerConfigMenu();
    const MenuNode* model = config.children[0];
    // Confirms that the first child taken above is the MODEL entry before its children are walked.
    ASSERT_EQ(config.strip.substr(0, 8), "MODEL   ");
    std::vector<std::string> items;
    for (const MenuNode* family : model->children) {
        // A strip is a row of 8-character fields, so one of 24 characters yields three items.
        // Trailing blanks are cut to match the names --print takes.
        for (std::size_t at = 0; at < family->strip.size(); at += 8) {
            std::string item(family->strip.substr(at, 8));
            item.erase(item.find_last_not_of(' ') + 1);
            items.push_back(item);
        }
    }
    std::vector<std::string> ours;
    for (const app::PrinterItem& i : app::printerItems()) ours.emplace_back(i.item);
    // Sorting both lists makes menu order irrelevant, while a missing, extra or doubled name still
    // fails.
    std::sort(items.begin(), items.end());
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, items);
}

}  // namespace
}  // namespace talven
