// POST SCRIPT against a renderer nobody here wrote: Ghostscript, cropping to the bounding box
// at 72 dots per inch, must draw exactly the range's pels.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "files/format_registry.h"
#include "peers/peer_support.h"
#include "support/run_program.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

TEST(PostScriptPeers, GhostscriptDrawsTheRangeCroppedToItsBox) {
    const auto gs = test::findTool("gs");
    if (!gs) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    constexpr int kLeft = 3;
    constexpr int kWidthBytes = 13;  // an odd number of bytes: 104 pels
    // 37 rows, and a height of four digits, whose minus in the image matrix must stay a number
    // of its own (Ghostscript stopped at "0-1200"). The picture's top is fixed at 765 points:
    // what a tall picture has below the paper's bottom edge is cut off by the interpreter, so
    // the rows compared are those on the paper.
    for (const int rows : {37, 1200}) {
        SCOPED_TRACE(rows);
        const int kRows = rows;
        const int kRowsOnPaper = std::min(rows, 760);
        CodecBench bench;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::streamBytes(bench.page().rowBytes(), std::size_t(r) * 389));
        }
        bench.setPageRow(1, Bytes(bench.page().rowBytes(), 0x00));
        bench.setPageRow(2, Bytes(bench.page().rowBytes(), 0xFF));
        ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::PostScript), "PEER.PRN",
                                    test::rangeOf(kLeft, 5, kWidthBytes, kRows)));
        const auto out = bench.hostPath("peer.pbm");
        const test::ProgramResult r =
            test::runProgram({*gs, "-q", "-dSAFER", "-dEPSCrop", "-r72", "-sDEVICE=pbmraw", "-o",
                              out.string(), bench.hostPath("PEER.PRN").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::optional<test::Pnm> pnm = test::readPnm(out);
        ASSERT_TRUE(pnm);
        std::ifstream in(out, std::ios::binary);
        const std::optional<test::PelPicture> picture =
            test::parsePnm(std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 8 * kWidthBytes);
        ASSERT_EQ(picture->height, kRows);
        int wrong = 0;
        for (int y = 0; y < kRowsOnPaper; ++y) {
            const Bytes row = bench.pageRow(5 + y);
            for (int x = 0; x < 8 * kWidthBytes; ++x) {
                const bool white = ((row[std::size_t(kLeft + x / 8)] >> (7 - x % 8)) & 1) != 0;
                if (picture->at(x, y) != white && ++wrong <= 5) {
                    ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace talven
