/*
 * Tests the readers of two clip art libraries, which lay many small pictures out on one page. One
 * places its records below each other in rows padded to 80 bytes; the other sets seven pictures
 * side by side and starts a new band for each group. Both inputs end in the middle of a row, to
 * show that the bytes that did arrive are kept.
 */
#include "codecs/clip_libraries.h"

#include <gtest/gtest.h>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/record_bytes.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::rowStart;

// The data must hold `rows` rows of the width rounded up to bytes, or the separator falls in the
// wrong place.
Bytes record(std::uint8_t rows, std::uint8_t widthPels, const Bytes& data) {
    Bytes r = {0x11, rows, widthPels, 0x22};
    r.insert(r.end(), data.begin(), data.end());
    r.push_back(0x33);  // the separator
    return r;
}

TEST(NewsMasterReader, RecordsBecomeRowsOfEightyBytes) {
    const Bytes narrow = test::streamBytes(2 * 2);         // 12 pels: 2 bytes a row
    const Bytes middle = test::streamBytes(3 * 24, 1000);  // 188 pels: 24 bytes a row
    const Bytes cut = test::streamBytes(2 * 5 + 3, 500);   // 40 pels, 2 rows whole and 3 bytes
    Bytes file = test::concat(record(2, 12, narrow), record(3, 188, middle));
    Bytes last = record(3, 40, cut);
    // Keeps the 4 header bytes and 13 data bytes; three full rows of 5 would need 15.
    last.resize(4 + cut.size());  // the file ends inside its third row, before the separator
    file = test::concat(file, last);

    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.SHP", file);
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::NewsMaster), "A.SHP"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 80);
    EXPECT_EQ(bench.system().codec.fileRows, 6000);
    // The expected row: n data bytes, zeros up to 80, then one byte of page fill to show that
    // nothing is written past column 80.
    auto padded = [](const Bytes& data, std::size_t from, std::size_t n) {
        Bytes row(data.begin() + static_cast<std::ptrdiff_t>(from),
                  data.begin() + static_cast<std::ptrdiff_t>(from + n));
        row.resize(80, 0x00);
        row.push_back(0xC3);
        return row;
    };
    EXPECT_EQ(rowStart(bench, 0, 81), padded(narrow, 0, 2));
    EXPECT_EQ(rowStart(bench, 1, 81), padded(narrow, 2, 2));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rowStart(bench, 2 + r, 81), padded(middle, 24 * r, 24));
    EXPECT_EQ(rowStart(bench, 5, 81), padded(cut, 0, 5));
    EXPECT_EQ(rowStart(bench, 6, 81), padded(cut, 5, 5));
    EXPECT_EQ(rowStart(bench, 7, 81), padded(cut, 10, 3));
    // Although fileRows is 6000, the 2 + 3 + 3 rows in the file are the only ones written.
    EXPECT_EQ(rowStart(bench, 8, 1), (Bytes{0xC3}));
}

TEST(PrintShopReader, SevenPicturesSideBySidePerGroup) {
    // A picture is 52 rows of 11 bytes, 572 in all, and seven abreast make the 77-byte row.
    const Bytes group = test::streamBytes(7 * 572);
    const Bytes partial = test::streamBytes(20 * 11 + 5, 9000);  // 20 rows and 5 bytes of one
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.DAT", test::concat(group, partial));
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::PrintShop), "A.DAT"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 77);
    for (int r = 0; r < 52; ++r) {
        Bytes want;
        for (int p = 0; p < 7; ++p) {
            // Pictures are stored one after another, so a page row gathers 11 bytes from each: row
            // 1 of picture 2 starts at 1144 + 11 = 1155.
            const auto at = group.begin() + p * 572 + r * 11;
            want.insert(want.end(), at, at + 11);
        }
        want.push_back(0xC3);
        ASSERT_EQ(rowStart(bench, r, 78), want) << "row " << r;
    }
    // The second group: its first picture's rows as far as they came, the rest black.
    EXPECT_EQ(rowStart(bench, 52, 12),
              test::concat(Bytes(partial.begin(), partial.begin() + 11), {0x00}));
    // Row 52 + 20 = 72 has the last 5 bytes, from 220 on, and 6 zeros to fill its 11; the twelfth
    // byte belongs to the next picture, which never came.
    EXPECT_EQ(rowStart(bench, 72, 12),
              test::concat(test::concat(Bytes(partial.begin() + 220, partial.end()), Bytes(6, 0)),
                           {0x00}));
    EXPECT_EQ(bench.pageRow(73)[0], 0xC3);
}

}  // namespace
}  // namespace talven
