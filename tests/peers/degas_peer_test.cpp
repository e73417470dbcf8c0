// DEGAS against netpbm's own DEGAS tools: files netpbm writes must read into the page pel for
// pel as netpbm's readers decode them. High resolution is one plane in which a set bit is black;
// low resolution holds colour indices, so the page's index bits are compared with the index of
// the colour netpbm shows, looked up in the file's palette.

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

bool pictureWhite(int x, int y) {
    if (x == y + 100) return false;
    if ((x / 7 + y / 3) % 4 == 0) return true;
    return (x * 5 + y * 11) % 13 < 4;
}

void writeText(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool pageBit(CodecBench& bench, int bit, int y) {
    const Bytes row = bench.pageRow(y);
    return (row[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8) & 1) != 0;
}

TEST(DegasPeers, HighResolutionReadsAsPi3topbmDecodesIt) {
    const auto writer = test::findTool("pbmtopi3");
    const auto reader = test::findTool("pi3topbm");
    if (!writer || !reader) GTEST_SKIP() << "netpbm's pbmtopi3 and pi3topbm are not installed";
    CodecBench bench;
    writeText(bench.hostPath("PIC.PBM"), test::pbmOf(640, 400, pictureWhite));
    const test::ProgramResult made = test::runProgram({*writer, bench.hostPath("PIC.PBM")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    writeText(bench.hostPath("NB.PI3"), made.out);
    ASSERT_EQ(made.out.size(), 32034u);

    bench.page().erasePage();
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::Degas), "NB.PI3"));
    const test::ProgramResult decoded = test::runProgram({*reader, bench.hostPath("NB.PI3")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    const auto peer = test::parsePnm(decoded.out);
    ASSERT_TRUE(peer.has_value());
    ASSERT_EQ(peer->width, 640);
    ASSERT_EQ(peer->height, 400);
    int wrong = 0;
    int white = 0;
    // The whole-page window leaves the page's last row out; a DEGAS screen is far above it.
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            white += peer->at(x, y) ? 1 : 0;
            if (pageBit(bench, x, y) != peer->at(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
            if (peer->at(x, y) != pictureWhite(x, y)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(white, 0);
    EXPECT_LT(white, 640 * 400);
}

// 16 colours of the ST's 3-bit components, all different.
std::array<std::uint8_t, 3> colourOf(unsigned index) {
    return {static_cast<std::uint8_t>(index & 7), static_cast<std::uint8_t>((index >> 3) * 7),
            static_cast<std::uint8_t>(index * 3 % 8)};
}

unsigned pictureIndex(int x, int y) {
    return static_cast<unsigned>(x / 3 + y * 5 + x * y % 7) % 16;
}

TEST(DegasPeers, LowResolutionIndicesAreThoseOfPi1toppmsColours) {
    const auto writer = test::findTool("ppmtopi1");
    const auto reader = test::findTool("pi1toppm");
    if (!writer || !reader) GTEST_SKIP() << "netpbm's ppmtopi1 and pi1toppm are not installed";
    test::TestSystemOptions options;
    options.rowBytes = 256;  // a line of 320 pels of 4 bits is 1,280 page pels
    CodecBench bench(options);
    std::string ppm = "P6\n320 200\n7\n";
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            for (std::uint8_t c : colourOf(pictureIndex(x, y))) ppm += static_cast<char>(c);
        }
    }
    writeText(bench.hostPath("PIC.PPM"), ppm);
    const test::ProgramResult made = test::runProgram({*writer, bench.hostPath("PIC.PPM")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_EQ(made.out.size(), 32034u);
    writeText(bench.hostPath("NB.PI1"), made.out);

    bench.page().erasePage();
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::Degas), "NB.PI1"));
    const test::ProgramResult decoded = test::runProgram({*reader, bench.hostPath("NB.PI1")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    const auto peer = test::decodePnm(decoded.out);
    ASSERT_TRUE(peer.has_value());
    ASSERT_EQ(peer->width, 320);
    ASSERT_EQ(peer->height, 200);

    // The file's palette: big-endian words 0RGB behind the resolution word, on netpbm's 0-255.
    const std::string file = readText(bench.hostPath("NB.PI1"));
    std::array<std::array<std::uint8_t, 3>, 16> palette{};
    for (std::size_t i = 0; i < 16; ++i) {
        const unsigned word = static_cast<std::uint8_t>(file[2 + 2 * i]) << 8 |
                              static_cast<std::uint8_t>(file[3 + 2 * i]);
        for (unsigned c = 0; c < 3; ++c) {
            palette[i][c] = static_cast<std::uint8_t>((word >> (8 - 4 * c) & 7) * 255 / 7);
        }
    }
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            unsigned ours = 0;
            for (int k = 0; k < 4; ++k) ours = ours << 1 | (pageBit(bench, 4 * x + k, y) ? 1 : 0);
            if (palette[ours] != peer->at(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") has index " << ours;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Every colour of the picture is a colour of its own in the palette, so the indices say it.
    for (unsigned i = 0; i < 16; ++i) {
        for (unsigned j = 0; j < i; ++j) ASSERT_NE(palette[i], palette[j]);
    }
}

}  // namespace
}  // namespace talven
