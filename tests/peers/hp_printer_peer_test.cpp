// HP PRINTER against a writer nobody here wrote: netpbm's pbmtolj, plain and with each of its
// compressions, must read to the PBM's pels.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "files/format_registry.h"
#include "peers/peer_support.h"
#include "support/run_program.h"

namespace talven {
namespace {

using test::CodecBench;

constexpr int kWidth = 203;  // not a whole number of bytes
constexpr int kHeight = 70;

// Noise, long runs either way, rows like the one above (delta rows) and white rows (which
// pbmtolj writes with a count of 0).
bool pictureWhite(int x, int y) {
    if (y % 10 == 4) return true;
    if (y % 10 >= 7) return x < 40 || x > 150 || (x > 90 && x < 93 + y % 10);
    if (y % 3 == 0) return (x / 17 + y) % 2 == 0;
    return ((x * 7 + y * 13) ^ (x * y)) % 11 < 6;
}

bool pageWhite(CodecBench& bench, int x, int y) {
    return (bench.pageRow(y)[std::size_t(x / 8)] >> (7 - x % 8) & 1) != 0;
}

TEST(HpPrinterPeers, NetpbmLaserJetFilesReadToThePbmsPels) {
    const auto pbmtolj = test::findTool("pbmtolj");
    if (!pbmtolj) GTEST_SKIP() << "netpbm's pbmtolj is not installed";
    CodecBench bench;
    std::ofstream(bench.hostPath("PIC.PBM"), std::ios::binary)
        << test::pbmOf(kWidth, kHeight, pictureWhite);
    for (const std::string option : {"", "-packbits", "-delta", "-compress"}) {
        SCOPED_TRACE(option.empty() ? "plain" : option);
        std::vector<std::string> argv{*pbmtolj};
        if (!option.empty()) argv.push_back(option);
        argv.push_back(bench.hostPath("PIC.PBM").string());
        const test::ProgramResult made = test::runProgram(argv);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        if (option == "-packbits") {
            EXPECT_NE(made.out.find("\x1b*b2M"), std::string::npos) << "no PackBits rows";
        }
        if (option == "-delta") {
            EXPECT_NE(made.out.find("\x1b*b3M"), std::string::npos) << "no delta rows";
        }
        std::ofstream(bench.hostPath("NB.PRN"), std::ios::binary) << made.out;
        bench.fillPage(0x5A);
        ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::HpPrinter), "NB.PRN"));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            // The picture, then white to the last byte READ's window takes.
            for (int x = 0; x < (bench.page().rowBytes() - 1) * 8; ++x) {
                const bool want = x < kWidth ? pictureWhite(x, y) : true;
                if (pageWhite(bench, x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(bench.pageRow(kHeight)[0], 0x5A) << "a row past the picture was written";
    }
}

}  // namespace
}  // namespace talven
