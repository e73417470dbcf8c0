// MacPaint against tools nobody here wrote: files netpbm writes must decode to the pels its own
// reader sees, and the files the system writes, with and without a MacBinary header, must
// decode in netpbm and ImageMagick to the page they came from.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/macpaint.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::PelPicture;

constexpr int kWidth = 576;
constexpr int kHeight = 720;

// Runs of many lengths, a dither (bytes that never repeat), isolated pels and a diagonal, so
// that both kinds of packet, packets across the picture and the bit order all show.
bool pictureWhite(int x, int y) {
    if (x == y % kWidth) return false;
    if (y > 400 && y < 500) return (x + y) % 2 == 0;
    if ((x / 9 + y / 5) % 3 == 0) return true;
    return (x * 7 + y * 13) % 17 < 5;
}

std::string pbmOfPicture() {
    return test::pbmOf(kWidth, kHeight, pictureWhite);
}

FormatEntry macRead() {
    return test::entryWith(FormatId::MacPaint, macPaintReadHeader, macBinaryWriteHeader, nullptr,
                           macBinaryWriteBody);
}
FormatEntry macNoHead() {
    return test::entryWith(FormatId::MacPaintNoHeader, nullptr, macPaintWriteHeader, nullptr,
                           macPaintWriteBody);
}

bool pageWhite(CodecBench& bench, int x, int y) {
    const Bytes row = bench.pageRow(y);
    return ((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
}

std::optional<PelPicture> peerRead(const std::vector<std::string>& argv) {
    const test::ProgramResult r = test::runProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
    return test::parsePnm(r.out);
}

void expectPageMatches(CodecBench& bench, const PelPicture& peer) {
    ASSERT_EQ(peer.width, kWidth);
    ASSERT_EQ(peer.height, kHeight);
    int wrong = 0;
    for (int y = 0; y < peer.height; ++y) {
        for (int x = 0; x < peer.width; ++x) {
            if (pageWhite(bench, x, y) != peer.at(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(MacPaintPeers, NetpbmFilesReadAsNetpbmReadsThem) {
    const auto writer = test::findTool("pbmtomacp");
    const auto reader = test::findTool("macptopbm");
    if (!writer || !reader) GTEST_SKIP() << "netpbm's pbmtomacp and macptopbm are not installed";
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"-norle"}}) {
        SCOPED_TRACE(options.empty() ? "packed" : "-norle");
        CodecBench bench;
        std::ofstream(bench.hostPath("PIC.PBM"), std::ios::binary) << pbmOfPicture();
        std::vector<std::string> argv = {*writer};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(bench.hostPath("PIC.PBM").string());
        const test::ProgramResult made = test::runProgram(argv);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        std::ofstream(bench.hostPath("NB.MAC"), std::ios::binary) << made.out;

        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, macRead(), "NB.MAC"));  // no prompt: a bare file
        const auto peer = peerRead({*reader, bench.hostPath("NB.MAC").string()});
        ASSERT_TRUE(peer.has_value());
        expectPageMatches(bench, *peer);
        EXPECT_EQ(pageWhite(bench, 1, 0), pictureWhite(1, 0));
    }
}

TEST(MacPaintPeers, FilesWeWriteDecodeInThePeersToThePage) {
    const auto netpbm = test::findTool("macptopbm");
    const auto magick = test::findImageMagick();
    if (!netpbm && !magick) GTEST_SKIP() << "neither macptopbm nor ImageMagick is installed";
    CodecBench bench;
    for (int y = 0; y < kHeight; ++y) {
        Bytes row(bench.page().rowBytes(), 0x5A);
        for (int x = 0; x < kWidth; ++x) {
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (pictureWhite(x, y)) {
                row[static_cast<std::size_t>(x / 8)] |= bit;
            } else {
                row[static_cast<std::size_t>(x / 8)] &= static_cast<std::uint8_t>(~bit);
            }
        }
        bench.setPageRow(y, row);
    }
    ASSERT_TRUE(test::saveRange(bench, macNoHead(), "BARE.MAC", test::rangeOf(0, 0, 72, 720)));
    ASSERT_TRUE(test::saveRange(bench, macRead(), "HEAD.MAC", test::rangeOf(0, 0, 72, 720)));

    struct Reading {
        const char* what;
        std::vector<std::string> argv;
    };
    std::vector<Reading> readings;
    if (netpbm) {
        readings.push_back({"macptopbm, bare", {*netpbm, bench.hostPath("BARE.MAC").string()}});
        readings.push_back({"macptopbm, MacBinary skipped",
                            {*netpbm, "-extraskip", "128", bench.hostPath("HEAD.MAC").string()}});
    }
    // ImageMagick's MAC coder takes every file for one with a MacBinary header (it starts the
    // picture at byte 640), so only the files with one are for it.
    if (magick) {
        readings.push_back({"ImageMagick, MacBinary",
                            {*magick, "MAC:" + bench.hostPath("HEAD.MAC").string(), "pbm:-"}});
    }
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.what);
        const auto peer = peerRead(r.argv);
        ASSERT_TRUE(peer.has_value());
        expectPageMatches(bench, *peer);
    }
}

}  // namespace
}  // namespace talven
