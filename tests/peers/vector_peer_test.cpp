// The vector formats against readers nobody here wrote: netpbm's sldtoppm draws our slides
// with exactly the range's dark runs, and ezdxf reads our DXF drawings with a clean audit and
// the LINE entities of the runs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "files/format_registry.h"
#include "peers/peer_support.h"
#include "support/run_program.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

bool darkAt(const Bytes& row, int pel) {
    return ((row[static_cast<std::size_t>(pel / 8)] >> (7 - pel % 8)) & 1) == 0;
}

TEST(VectorPeers, SldtoppmDrawsTheRangesDarkRuns) {
    const auto sldtoppm = test::findTool("sldtoppm");
    if (!sldtoppm) GTEST_SKIP() << "netpbm's sldtoppm is not installed";
    constexpr int kLeft = 3;
    constexpr int kTop = 5;
    constexpr int kWidthBytes = 13;
    constexpr int kRows = 37;
    CodecBench bench;
    std::mt19937 random(11);
    for (int r = 0; r < bench.page().pageRows; ++r) {
        Bytes row(bench.page().rowBytes());
        for (std::uint8_t& b : row) {
            const auto v = static_cast<std::uint8_t>(random());
            b = v < 50 ? 0x00 : v < 130 ? 0xFF : v;
        }
        bench.setPageRow(r, row);
    }
    bench.setPageRow(kTop + 1, Bytes(bench.page().rowBytes(), 0x00));
    bench.setPageRow(kTop + 2, Bytes(bench.page().rowBytes(), 0xFF));
    ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::AcadSlide), "PEER.SLD",
                                test::rangeOf(kLeft, kTop, kWidthBytes, kRows)));
    const test::ProgramResult r =
        test::runProgram({*sldtoppm, bench.hostPath("PEER.SLD").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The slide's aspect ratio is that of its square pels: no warning about the source screen.
    EXPECT_EQ(r.err.find("non-square"), std::string::npos) << r.err;
    const std::optional<test::Pnm> ppm = test::decodePnm(r.out);
    ASSERT_TRUE(ppm);
    // sldtoppm draws the slide's screen of highest x + 1 by highest y + 1 pels, y upwards: our
    // top row (y = the height) is its row 0, and its last row and column (y = 0, x = 8 × width)
    // stay black, as no run reaches them.
    ASSERT_EQ(ppm->width, 8 * kWidthBytes + 1);
    ASSERT_EQ(ppm->height, kRows + 1);
    int wrong = 0;
    for (int y = 0; y < ppm->height; ++y) {
        const Bytes row = y < kRows ? bench.pageRow(kTop + y) : Bytes{};
        for (int x = 0; x < ppm->width; ++x) {
            const bool expected = y < kRows && x < 8 * kWidthBytes && darkAt(row, 8 * kLeft + x);
            const bool drawn = ppm->white(x, y);
            if (drawn != expected && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") is " << (drawn ? "" : "not ")
                              << "drawn";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A Python that has ezdxf: the one on the PATH, else Debian's own.
std::optional<std::string> pythonWithEzdxf() {
    for (const std::string& candidate :
         {test::findTool("python3").value_or(""), std::string("/usr/bin/python3")}) {
        if (candidate.empty()) continue;
        if (test::runProgram({candidate, "-c", "import ezdxf"}).exitCode == 0) return candidate;
    }
    return std::nullopt;
}

// The audit's error count, then "x1 y1 x2 y2" of every LINE in the model space, one a line.
constexpr const char* kReadDxf =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "auditor = doc.audit()\n"
    "print(len(auditor.errors))\n"
    "for e in doc.modelspace():\n"
    "    if e.dxftype() == 'LINE':\n"
    "        s, t = e.dxf.start, e.dxf.end\n"
    "        print('%g %g %g %g %s' % (s.x, s.y, t.x, t.y, e.dxf.layer))\n"
    "    else:\n"
    "        print(e.dxftype())\n";

TEST(VectorPeers, EzdxfReadsTheLinesOfOurDxfWithACleanAudit) {
    const auto python = pythonWithEzdxf();
    if (!python) GTEST_SKIP() << "no python3 with the ezdxf module (python3-ezdxf)";
    struct Case {
        const char* what;
        int widthBytes;
        int rows;
        std::vector<std::pair<int, Bytes>> darkRows;  // row, bytes from the range's left
        std::string lines;
    };
    const Case cases[] = {
        {"a small picture",
         2,
         4,
         {{0, {0xF0, 0x0F}}, {1, {0x00, 0x00}}, {3, {0x7F, 0xFE}}},
         "0\n4 4 11 4 0\n0 3 15 3 0\n0 1 0 1 0\n15 1 15 1 0\n"},
        {"y of five digits",
         1,
         10050,
         {{0, {0x0F}}, {10049, {0x00}}},
         "0\n0 10050 3 10050 0\n0 1 7 1 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestSystemOptions options;
        options.blocks = 20;
        options.emsKB = 1024;
        CodecBench bench(options);
        ASSERT_TRUE(bench.test().allocateEms(640));
        bench.fillPage(0xFF);
        for (const auto& [r, bytes] : c.darkRows) {
            Bytes row(bench.page().rowBytes(), 0xFF);
            std::copy(bytes.begin(), bytes.end(), row.begin() + 5);
            bench.setPageRow(r, row);
        }
        ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::AcadDxf), "PEER.DXF",
                                    test::rangeOf(5, 0, c.widthBytes, c.rows)));
        const test::ProgramResult r =
            test::runProgram({*python, "-c", kReadDxf, bench.hostPath("PEER.DXF").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.lines);
    }
}

}  // namespace
}  // namespace talven
