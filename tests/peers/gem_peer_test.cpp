// GEM IMG against netpbm, which nobody here wrote: files pbmtogem writes must decode to the
// pels gemtopnm sees, and the files the system writes must decode in gemtopnm to the page they
// came from.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/gem_img.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::PelPicture;

// 203 pels are 25 whole bytes and 3 pels, so a row takes 26 bytes and its last byte has 5 pels of
// padding.
constexpr int kWidth = 203;  // not a whole number of bytes, nor of words
constexpr int kHeight = 61;

// Solid runs of both colours, repeated words (a stripe pattern), isolated pels and a diagonal.
bool pictureWhite(int x, int y) {
    // The diagonal comes first so that it cuts black through areas the later rules make white: (0,
    // 0) would be white by the block rule below.
    if (x == y * 3) return false;
    // In rows 21 to 29 the pattern repeats every 4 pels, so away from the diagonal each whole byte
    // is 0xCC with white as 1.
    if (y > 20 && y < 30) return x % 4 < 2;
    if ((x / 9 + y / 5) % 3 == 0) return true;
    if (y > 45) return x > 150;
    // One pel to the right adds 7 modulo 17, so a white remainder of 0 to 4 is followed by 7 to
    // 11: this rule gives no two white pels side by side.
    return (x * 7 + y * 13) % 17 < 5;
}

std::string pbmOfPicture() {
    return test::pbmOf(kWidth, kHeight, pictureWhite);
}

FormatEntry gem() {
    // The null stands where the GIF entry passes its body reader; GEM files are read through this
    // entry without one.
    return test::entryWith(FormatId::GemImage, gemReadHeader, gemWriteHeader, nullptr,
                           gemWriteBody);
}

bool pageWhite(CodecBench& bench, int x, int y) {
    const Bytes row = bench.pageRow(y);
    // The top bit of a byte is its leftmost pel and a set bit is white: x = 10 is byte 1, shifted
    // right by 5.
    return ((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
}

std::optional<PelPicture> peerRead(const std::vector<std::string>& argv) {
    const test::ProgramResult r = test::runProgram(argv);
    // ASSERT_ needs a function returning void, so a bad exit code is only recorded here and the
    // callers assert that a picture came back.
    EXPECT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
    return test::parsePnm(r.out);
}

void expectPageMatches(CodecBench& bench, const PelPicture& peer, int top) {
    int wrong = 0;
    for (int y = 0; y < peer.height; ++y) {
        for (int x = 0; x < peer.width; ++x) {
            // The count goes up only for a differing pel, and past five only the count grows, so a
            // wholly wrong page does not flood the log.
            if (pageWhite(bench, x, y + top) != peer.at(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(GemPeers, NetpbmFilesReadAsNetpbmReadsThem) {
    const auto writer = test::findTool("pbmtogem");
    const auto reader = test::findTool("gemtopnm");
    if (!writer || !reader) GTEST_SKIP() << "netpbm's pbmtogem and gemtopnm are not installed";
    CodecBench bench;
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // pbmtogem opens it.
    std::ofstream(bench.hostPath("PIC.PBM"), std::ios::binary) << pbmOfPicture();
    const test::ProgramResult made = test::runProgram({*writer, bench.hostPath("PIC.PBM")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::ofstream(bench.hostPath("NB.IMG"), std::ios::binary) << made.out;

    // The fill marks rows the reader leaves alone; the last check finds it still in row 61, just
    // below the picture.
    bench.fillPage(0xC3);
    ASSERT_TRUE(test::readWhole(bench, gem(), "NB.IMG"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, (kWidth + 7) / 8);
    EXPECT_EQ(bench.system().codec.fileRows, kHeight);
    const auto peer = peerRead({*reader, bench.hostPath("NB.IMG").string()});
    ASSERT_TRUE(peer.has_value());
    ASSERT_EQ(peer->width, kWidth);
    ASSERT_EQ(peer->height, kHeight);
    expectPageMatches(bench, *peer, 0);
    EXPECT_EQ(bench.pageRow(kHeight)[0], 0xC3);
}

TEST(GemPeers, FilesWeWriteDecodeInNetpbmToThePage) {
    const auto reader = test::findTool("gemtopnm");
    if (!reader) GTEST_SKIP() << "netpbm's gemtopnm is not installed";
    CodecBench bench;
    constexpr int kTop = 250;  // across a band end
    for (int y = 0; y < kHeight; ++y) {
        Bytes row(bench.page().rowBytes(), 0);
        // All 208 pels of the 26 bytes are set from the picture, since the range saved below is
        // counted in bytes and its last 5 pels are compared too.
        for (int x = 0; x < 8 * 26; ++x) {
            if (pictureWhite(x, y)) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        bench.setPageRow(kTop + y, row);
    }
    ASSERT_TRUE(test::saveRange(bench, gem(), "OURS.IMG", test::rangeOf(0, kTop, 26, kHeight)));
    const auto peer = peerRead({*reader, bench.hostPath("OURS.IMG").string()});
    ASSERT_TRUE(peer.has_value());
    ASSERT_EQ(peer->width, 8 * 26);
    ASSERT_EQ(peer->height, kHeight);
    expectPageMatches(bench, *peer, kTop);
}

}  // namespace
}  // namespace talven
