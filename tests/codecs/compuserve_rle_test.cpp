#include "codecs/compuserve_rle.h"

#include <gtest/gtest.h>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/record_bytes.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::rowStart;

const FormatEntry& rle() {
    return formatEntry(FormatId::Rle);
}

TEST(CompuServeRleReader, AlternatingRunsFillRowAfterRowFromBlack) {
    // 128 × 96: rows of 16 bytes.
    Bytes file = {0x1B, 'G', 'M'};
    test::append(file, {32 + 3, 32 + 10, 32 + 0, 32 + 3});  // 3 black, 10 white, 0 black, 3 white
    test::append(file, {0x1B, 'G', 'H'});                   // passed over
    // 112 black to the row's end, then 130 white: across the end of row 1 into row 2.
    test::append(file, {32 + 112, 32 + 130, 32 + 6});
    test::append(file, {0x0D, 32 + 50});  // a control character ends the picture
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.RLE", file);
    ASSERT_TRUE(test::readWhole(bench, rle(), "A.RLE"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 16);
    EXPECT_EQ(bench.system().codec.fileRows, 96);
    // 3 black, 13 white, then black to the row's end.
    EXPECT_EQ(rowStart(bench, 0, 3), (Bytes{0x1F, 0xFF, 0x00}));
    EXPECT_EQ(bench.pageRow(0)[15], 0x00);
    Bytes row1(16, 0xFF);
    EXPECT_EQ(rowStart(bench, 1, 16), row1);
    EXPECT_EQ(rowStart(bench, 2, 2), (Bytes{0xC0, 0x00}));  // 2 white, then 6 black
    // The whole picture is delivered: rows the runs never reached are black.
    EXPECT_EQ(rowStart(bench, 95, 17), test::concat(Bytes(16, 0x00), {0xC3}));
    EXPECT_EQ(bench.pageRow(96)[0], 0xC3);
}

TEST(CompuServeRleReader, EscapesThatEndThePicture) {
    for (const Bytes& end : {Bytes{0x1B, 'G', 'N'}, Bytes{0x1B, 'X'}, Bytes{0x1B}}) {
        Bytes file = {0x1B, 'G', 'H', 32 + 0, 32 + 8};
        file.insert(file.end(), end.begin(), end.end());
        test::append(file, {32 + 8, 32 + 8});
        CodecBench bench;
        bench.writeFile("E.RLE", file);
        ASSERT_TRUE(test::readWhole(bench, rle(), "E.RLE"));
        EXPECT_EQ(bench.system().codec.fileRowBytes, 32);
        EXPECT_EQ(rowStart(bench, 0, 3), (Bytes{0xFF, 0x00, 0x00}));
    }
}

TEST(CompuServeRleReader, RefusesOtherOpenings) {
    for (const Bytes& head : {Bytes{0x1B, 'G', 'N'}, Bytes{0x1B, 'H', 'G'}, Bytes{'G', 'H', 0}}) {
        CodecBench bench;
        bench.writeFile("R.RLE", test::concat(head, {40, 40}));
        EXPECT_FALSE(test::readWhole(bench, rle(), "R.RLE"));
        EXPECT_FALSE(looksLikeCompuServeRle(head));
    }
    EXPECT_TRUE(looksLikeCompuServeRle(Bytes{0x1B, 'G', 'H', 0x20}));
}

}  // namespace
}  // namespace talven
