/*
 * Builds run-length coded pictures in memory, reads them through the format entry and compares the
 * page bytes. The tests that check placement fill the page with C3h first, so a byte that is still
 * C3h was not touched by the reader. A file is three little-endian words, of which the first two
 * are the width in pels and the row count, followed by rows made by cutRow. The writer is checked
 * once against exact bytes and then by saving ranges and reading them back.
 */
#include "codecs/halo_cut.h"

#include <gtest/gtest.h>

#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/record_bytes.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::rowStart;

const FormatEntry& cut() {
    return formatEntry(FormatId::HaloCut);
}

// The leading word counts the packet bytes behind it and not itself. Nothing ties it to the
// picture's width, so a test can let it end inside a packet or leave a row short.
Bytes cutRow(const Bytes& packets) {
    Bytes row;
    test::putLe16(row, static_cast<std::uint32_t>(packets.size()));
    row.insert(row.end(), packets.begin(), packets.end());
    return row;
}

TEST(HaloCutReader, RowsByTheirCountsWithThePelsPastWholeBytesDropped) {
    // 20 pels: rows of 2 bytes, the last 4 pels of each row dropped.
    Bytes file;
    test::putLe16(file, 20);
    test::putLe16(file, 4);
    test::putLe16(file, 0);
    // 5 white, then 0 / 7 / 0 as one pel byte each (any value but 0 is white), 12 black.
    file = test::concat(file, cutRow({0x85, 1, 0x03, 0, 7, 0, 0x8C, 0, 0}));
    // 20 white, then 4 white pels past the width.
    file = test::concat(file, cutRow({0x94, 1, 0x84, 1, 0}));
    // 3 white: the row is black to its end.
    file = test::concat(file, cutRow({0x83, 1}));
    // A literal packet of 5 cut by the count after 2 pels; the next row starts after the count.
    file = test::concat(file, cutRow({0x05, 1, 1}));
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.CUT", file);
    ASSERT_TRUE(test::readWhole(bench, cut(), "A.CUT"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 2);
    EXPECT_EQ(bench.system().codec.fileRows, 4);
    // Row 0 is the pels 11111 010, which make FAh, and then twelve black pels: eight make the 00h
    // and the last four are dropped.
    EXPECT_EQ(rowStart(bench, 0, 3), (Bytes{0xFA, 0x00, 0xC3}));
    EXPECT_EQ(rowStart(bench, 1, 3), (Bytes{0xFF, 0xFF, 0xC3}));
    EXPECT_EQ(rowStart(bench, 2, 3), (Bytes{0xE0, 0x00, 0xC3}));
    EXPECT_EQ(rowStart(bench, 3, 3), (Bytes{0xC0, 0x00, 0xC3}));
    EXPECT_EQ(rowStart(bench, 4, 1), (Bytes{0xC3}));
}

TEST(HaloCutReader, AFileThatEndsInsideARowKeepsWhatCame) {
    Bytes file;
    test::putLe16(file, 16);
    test::putLe16(file, 3);
    test::putLe16(file, 0);
    file = test::concat(file, cutRow({0x90, 1, 0}));
    // The count claims 12 packet bytes, but the six bytes kept are the count itself, the packet
    // byte 08h and the pels 1, 0, 1. Those pels give A0h with the rest of the row black, and row 2
    // stays untouched.
    const Bytes cutShort = cutRow({0x08, 1, 0, 1, 0, 1, 0, 1, 0, 0x88, 1, 0});
    file.insert(file.end(), cutShort.begin(), cutShort.begin() + 6);  // 3 pels of row 1
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("S.CUT", file);
    ASSERT_TRUE(test::readWhole(bench, cut(), "S.CUT"));
    EXPECT_EQ(rowStart(bench, 0, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(rowStart(bench, 1, 2), (Bytes{0xA0, 0x00}));
    EXPECT_EQ(rowStart(bench, 2, 2), (Bytes{0xC3, 0xC3}));
}

TEST(HaloCutReader, RefusesAPictureWithoutAWholeByteOrRow) {
    // Width 7 has 7 / 8 = 0 whole bytes a row. The second case has a good width, so only its row
    // count can refuse it.
    for (const auto& [width, rows] : {std::pair{7, 10}, std::pair{64, 0}}) {
        Bytes file;
        test::putLe16(file, static_cast<std::uint32_t>(width));
        test::putLe16(file, static_cast<std::uint32_t>(rows));
        test::putLe16(file, 0);
        CodecBench bench;
        bench.writeFile("E.CUT", file);
        EXPECT_FALSE(test::readWhole(bench, cut(), "E.CUT")) << width << " x " << rows;
    }
}

TEST(HaloCutWriter, RunsOfBlackAndWhiteBytesAndLiteralPels) {
    Bytes row(16, 0x00);
    row.push_back(0xA5);
    row.push_back(0xFF);
    Bytes out(haloCutRowBound(row.size()));
    const std::optional<std::size_t> n = encodeHaloCutRow(row, out);
    ASSERT_TRUE(n.has_value());
    // The leading 16 counts the packets together with the closing 0. Sixteen black bytes are 128
    // pels, too many for the seven count bits of one packet, so they go out as F8h (120 pels, 15
    // whole bytes) and 88h (8 pels). A5h mixes both colours and becomes eight literal pels; FFh
    // becomes a run of 8 white.
    const Bytes want = {16, 0, 0xF8, 0, 0x88, 0, 0x08, 1, 0, 1, 0, 0, 1, 0, 1, 0x88, 1, 0};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n)), want);
}

TEST(HaloCutRoundTrip, OddRangesComeBackExactly) {
    struct Case {
        int left, top, width, height;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{5, 17, 33, 9}, Case{0, 2, 127, 300}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " height " << c.height);
        CodecBench bench;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::mixedRow(128, static_cast<std::size_t>(r)));
        }
        // The rows have to be copied before fillPage overwrites the page they came from.
        std::vector<Bytes> before;
        for (int r = 0; r < c.height; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, cut(), "RT.CUT",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, cut(), "RT.CUT"));
        EXPECT_EQ(bench.system().codec.fileWidth, 8 * c.width);
        for (int r = 0; r < c.height; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            // The range was saved from column c.left but comes back at column 0. One byte past the
            // width is compared too, so a row written too long shows up as a lost C3h.
            ASSERT_EQ(rowStart(bench, r, static_cast<std::size_t>(c.width) + 1),
                      test::concat(Bytes(b.begin() + c.left, b.begin() + c.left + c.width), {0xC3}))
                << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(c.height)[0], 0xC3);
    }
}

}  // namespace
}  // namespace talven
