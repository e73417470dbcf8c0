// The converter's printer streams beside netpbm's printer tools on the same PBM: pbmtoepson
// speaks the Epson bit-image language, pbmtolj the LaserJet's. The streams differ byte for byte
// (the tools have their own headers, trim blank columns and rows); the dots a printer puts
// down from them must be the same.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "output/printer_language.h"
#include "peers/peer_support.h"
#include "support/run_program.h"
#include "ui/option_texts.h"

namespace talven {
namespace {

namespace fs = std::filesystem;
using print_test::Dialect;
using print_test::Printout;

const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

// Runs, isolated pels, a diagonal and blank rows and columns at the edges, so that bit order,
// strip order and trimming all show.
constexpr int kWidth = 203;
constexpr int kHeight = 61;
bool white(int x, int y) {
    if (y < 3 || x > 190) return true;
    if (x == y * 3) return false;
    if ((x / 9 + y / 5) % 3 == 0) return true;
    return (x * 7 + y * 13) % 17 < 5;
}

// The dots of a printout as rows of pels, placed by the paper position of each pass in units of
// `unitsPerRow` (the strips of an 8-pin printer at 8/72 inch, the raster rows of a laser).
std::vector<std::vector<bool>> dotsOf(const Printout& out, long unitsPerRow, int width,
                                      int height) {
    std::vector<std::vector<bool>> rows(static_cast<std::size_t>(height),
                                        std::vector<bool>(static_cast<std::size_t>(width)));
    for (const print_test::Pass& pass : out.passes) {
        const long top = pass.paper * pass.pins / unitsPerRow;
        for (int pin = 0; pin < pass.pins; ++pin) {
            const long y = top + pin;
            if (y < 0 || y >= height) continue;
            for (int x = 0; x < std::min(width, pass.columns); ++x) {
                if (pass.dot(pin, x))
                    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
            }
        }
    }
    return rows;
}

// Every dot outside the picture, too.
int dotsOutside(const Printout& out, long unitsPerRow, int width, int height) {
    int n = 0;
    for (const print_test::Pass& pass : out.passes) {
        const long top = pass.paper * pass.pins / unitsPerRow;
        for (int pin = 0; pin < pass.pins; ++pin) {
            for (int x = 0; x < pass.columns; ++x) {
                if (pass.dot(pin, x) && (top + pin >= height || x >= width)) ++n;
            }
        }
    }
    return n;
}

struct Peer {
    const char* tool;
    Dialect dialect;
    std::uint16_t model;
    long theirUnitsPerRow;  // paper units a row of pels takes in the tool's stream
    long ourUnitsPerRow;
};

TEST(PrinterPeers, NetpbmsPrinterToolsPutDownTheSameDots) {
    // pbmtoepson: ESC A 8 line spacing, one LF a strip (8 units = 8 rows); the EPSON model the
    // same. pbmtolj and the LaserJet model: one raster row a unit.
    const Peer peers[] = {
        {"pbmtoepson", Dialect::Epson, printer_model::kEpson, 8, 8},
        {"pbmtolj", Dialect::LaserJet, printer_model::kHpLaserJet, 1, 1},
    };
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("talven-print-peer-" + std::to_string(rd()));
    fs::create_directories(dir);
    std::ofstream(dir / "in.pbm", std::ios::binary) << test::pbmOf(kWidth, kHeight, white);
    for (const Peer& peer : peers) {
        SCOPED_TRACE(peer.tool);
        const std::optional<std::string> tool = test::findTool(peer.tool);
        if (!tool) {
            fs::remove_all(dir);
            GTEST_SKIP() << peer.tool << " (netpbm) is not installed";
        }
        const test::ProgramResult theirs = test::runProgram({*tool, (dir / "in.pbm").string()});
        ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
        const test::ProgramResult ours = test::runProgram(
            {kConvert, (dir / "in.pbm").string(), "-", "--print", std::to_string(peer.model)});
        ASSERT_EQ(ours.exitCode, 0) << ours.err;
        const std::vector<std::uint8_t> theirBytes(theirs.out.begin(), theirs.out.end());
        const std::vector<std::uint8_t> ourBytes(ours.out.begin(), ours.out.end());
        EXPECT_NE(theirBytes, ourBytes);
        const Printout theirPrintout = print_test::interpret(peer.dialect, theirBytes);
        const Printout ourPrintout = print_test::interpret(peer.dialect, ourBytes);
        ASSERT_TRUE(theirPrintout.faults.empty()) << theirPrintout.faults.front();
        ASSERT_TRUE(ourPrintout.faults.empty()) << ourPrintout.faults.front();
        const auto theirDots = dotsOf(theirPrintout, peer.theirUnitsPerRow, kWidth, kHeight);
        const auto ourDots = dotsOf(ourPrintout, peer.ourUnitsPerRow, kWidth, kHeight);
        int differ = 0;
        int black = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool dot = ourDots[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                differ +=
                    dot != theirDots[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                black += !white(x, y);
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(black, 1000);  // the picture has dots to compare
        EXPECT_EQ(dotsOutside(ourPrintout, peer.ourUnitsPerRow, kWidth, kHeight), 0);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace talven
