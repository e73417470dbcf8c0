// HP PRINTER against writers nobody here wrote: netpbm's pbmtolj, plain and with each of its
// compressions, ImageMagick's LaserJet output (delta rows throughout) and GraphicsMagick's
// (each row in the smallest of the plain, run-length, PackBits and delta-row modes) must read
// to the PBM's pels.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

// A picture 1,203 pels wide (151 bytes, so that delta rows reach offsets that need more than
// their command byte) in which every kind of row turns up: noise, white and black rows, long
// runs, a row repeated, and a row changed in a few scattered bytes from the one above.
constexpr int kWideWidth = 1203;
constexpr int kWideHeight = 96;

bool wideWhite(int x, int y) {
    switch (y % 8) {
        case 0:
            return true;
        case 1:
            return false;
        case 2:
            return x < 300 || (x > 700 && x < 1100);
        case 3:  // row 2 again
            return wideWhite(x, y - 1);
        case 4:  // row 3 with a few bytes changed
            return wideWhite(x, y - 1) != (x / 8 % 37 == 5 && x % 8 < 3);
        default:
            return ((x * 7 + y * 13) ^ (x * y)) % 11 < 6;
    }
}

// Converts the PBM with `argv` + [in, "pcl:" out] and reads the result into a page 2,048 pels
// wide; the pels must be the PBM's, white beyond them, and nothing below the picture.
void readMagickLaserJet(std::vector<std::string> argv, const std::vector<int>& modes) {
    test::TestSystemOptions options;
    options.rowBytes = 256;
    CodecBench bench(options);
    std::ofstream(bench.hostPath("WIDE.PBM"), std::ios::binary)
        << test::pbmOf(kWideWidth, kWideHeight, wideWhite);
    argv.push_back(bench.hostPath("WIDE.PBM").string());
    argv.push_back("pcl:" + bench.hostPath("MAGICK.PCL").string());
    const test::ProgramResult made = test::runProgram(argv);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::ifstream in(bench.hostPath("MAGICK.PCL"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    for (int mode : modes) {
        EXPECT_NE(file.find("\x1b*b" + std::to_string(mode) + "M"), std::string::npos)
            << "no rows in mode " << mode;
    }

    bench.fillPage(0x5A);
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::HpPrinter), "MAGICK.PCL"));
    int wrong = 0;
    for (int y = 0; y < kWideHeight; ++y) {
        for (int x = 0; x < (bench.page().rowBytes() - 1) * 8; ++x) {
            const bool want = x < kWideWidth ? wideWhite(x, y) : true;
            if (pageWhite(bench, x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(bench.pageRow(kWideHeight)[0], 0x5A) << "a row past the picture was written";
}

TEST(HpPrinterPeers, ImageMagickLaserJetFilesReadToThePbmsPels) {
    const auto convert = test::findImageMagick();
    if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
    readMagickLaserJet({*convert}, {3});
}

TEST(HpPrinterPeers, GraphicsMagickLaserJetFilesReadToThePbmsPels) {
    const auto gm = test::findTool("gm");
    if (!gm) GTEST_SKIP() << "GraphicsMagick's gm is not installed";
    readMagickLaserJet({*gm, "convert"}, {0, 1, 2, 3});
}

}  // namespace
}  // namespace talven
