/*
 * Checks raw row transfer between a file and the page in both directions. The reading test gives
 * readUncompressed a file shorter than its declared rows and looks at where placement stops. The
 * writing test sends a window of the page through writeUncompressed and compares the bytes of the
 * closed file. In both, the row size, the row count and the window corners go into s.codec before
 * the transfer.
 */
#include "codecs/contract/uncompressed.h"

#include <gtest/gtest.h>

#include "codecs/codec_bench.h"
#include "codecs/contract/transfer_window.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

TEST(UncompressedReader, PlacesWholeRowChunksAndZeroFillsAShortFile) {
    CodecBench bench;
    System& s = bench.system();
    bench.fillPage(0xA5);
    const Bytes file = test::streamBytes(100 * 300 + 37);  // 300 rows and a part of row 301
    bench.writeFile("RAW.DAT", file);
    ASSERT_TRUE(bench.open("RAW.DAT"));
    s.codec.fileRowBytes = 100;
    s.codec.fileRows = 500;
    setWindowCorners(s.codec.window, {0, 0, 0, 127, 0, 767});

    // A file that ends early gives an empty result, although the rows that arrived are on the
    // page.
    EXPECT_FALSE(readUncompressed(s).has_value());
    for (int r = 0; r < 300; ++r) {
        const Bytes row = bench.pageRow(r);
        ASSERT_TRUE(std::equal(row.begin(), row.begin() + 100,
                               file.begin() + static_cast<std::ptrdiff_t>(r) * 100))
            << "row " << r;
        ASSERT_EQ(row[100], 0xA5);
    }
    // The chunk the file ended in is filled up with zeros; nothing is placed after it.
    const Bytes partial = bench.pageRow(300);
    EXPECT_TRUE(std::equal(partial.begin(), partial.begin() + 37, file.begin() + 30000));
    EXPECT_EQ(partial[37], 0);
    EXPECT_EQ(bench.pageRow(325)[0], 0);  // 163 rows to a chunk: rows 163 … 325 are one
    EXPECT_EQ(bench.pageRow(326)[0], 0xA5);
}

TEST(UncompressedWriter, WritesTheRowsAsTheyAre) {
    CodecBench bench;
    System& s = bench.system();
    // Row r holds the stream from byte r * 128 on, so column 10 of row 2 is stream byte 266, and a
    // wrong row or column shows in the comparison below.
    for (int r = 0; r < 400; ++r) bench.setPageRow(r, test::streamBytes(128, r * 128));
    ASSERT_TRUE(bench.create("OUT.DAT"));
    s.codec.fileRowBytes = 60;
    s.codec.fileRows = 400;
    setWindowCorners(s.codec.window, {10, 0, 0, 70, 0, 400});
    setUpWindow(s);
    EXPECT_TRUE(writeUncompressed(s));
    closeFile(s);
    const Bytes out = bench.readFile("OUT.DAT");
    ASSERT_EQ(out.size(), 60u * 400);
    for (int r = 0; r < 400; ++r) {
        const Bytes want = test::streamBytes(60, r * 128 + 10);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin() + r * 60)) << "row " << r;
    }
}

}  // namespace
}  // namespace talven
