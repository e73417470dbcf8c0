/*
 * Codec tests that work against a bench holding files and a page. Reading tests build a file from
 * a header helper plus row data, fill the page with 0xC3, read the file and compare page rows. A
 * byte still at 0xC3 afterwards shows where the reader stopped. Writing tests save a page range,
 * check the file's size or bytes, and in two of them read the file back. Page contents needed for
 * a comparison are copied out before the page is refilled, since the fill destroys them.
 */
#include "codecs/simple_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Stores each number low byte first, so {65535, 2} becomes FF FF 02 00.
Bytes words(std::initializer_list<std::uint16_t> values) {
    Bytes b;
    for (std::uint16_t v : values) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return b;
}

// An 18-byte PIG header with the two number fields as given.
Bytes pigHeader(const std::string& rowBytes, const std::string& rows) {
    // The row length goes to bytes 6 to 9 and the row count to bytes 10 to 14, so callers pass
    // exactly 4 and 5 characters. A longer first string would be partly overwritten by the second.
    Bytes h(18, 0);
    std::copy(rowBytes.begin(), rowBytes.end(), h.begin() + 6);
    std::copy(rows.begin(), rows.end(), h.begin() + 10);
    return h;
}

// Both ranges include their last value: rows 10 to 14 are 5 rows, and columns 4 to 20 are 17 pels,
// or 3 bytes a row. The four numbers sit at bytes 15 to 22 behind the leading T.
Bytes newsroomHeader(std::uint16_t rowFrom, std::uint16_t rowTo, std::uint16_t xFrom,
                     std::uint16_t xTo) {
    Bytes h(32, 0);
    h[0] = 'T';
    const Bytes w = words({rowFrom, rowTo, xFrom, xTo});
    std::copy(w.begin(), w.end(), h.begin() + 15);
    return h;
}

TEST(SimpleRasterReaders, HeadersGiveTheGeometryAndTheRowsFollowThem) {
    struct Case {
        const char* what;
        FormatId format;
        Bytes head;  // the whole file in front of the rows
        // What the codec state must hold after the read, with the width in pels.
        std::uint16_t rowBytes, rows, width;
    };
    // PIG gives whole bytes, so its width is 11 * 8 = 88, and a count of 99999 is held at 65535.
    // BASIC gives pels and rounds up: 13 pels need 2 bytes, while 65535 + 7 in 16 bits would wrap
    // to 6 and give no bytes at all. ART's end coordinates are exclusive: 20 - 3 = 17 pels need 3
    // bytes, raised to 4 for whole words. PRINT POWER with n = 3 has 2 * (3 + 1) = 8 bytes to skip
    // before its geometry.
    const Case cases[] = {
        {"PIG", FormatId::Pig, pigHeader("0011", "00009"), 11, 9, 88},
        {"PIG with blanks in front of its digits", FormatId::Pig, pigHeader("  13", "    5"), 13, 5,
         104},
        {"PIG with more rows than 16 bits count", FormatId::Pig, pigHeader("0003", "99999"), 3,
         65535, 24},
        {"RAS", FormatId::Ras, {}, 80, 184, 640},
        {"BASIC, 13 pels", FormatId::BasicBlock, words({13, 6}), 2, 6, 13},
        {"BASIC, the widest width without a wrap", FormatId::BasicBlock, words({65535, 2}), 8192, 2,
         65535},
        {"ART, rows of whole words", FormatId::Art, words({3, 20, 10, 17}), 4, 7, 17},
        {"NEWSROOM PRO", FormatId::NewsroomPro, newsroomHeader(10, 14, 4, 20), 3, 5, 17},
        {"PRINT POWER, small n skips 2(n + 1) bytes", FormatId::PrintPower,
         concat(words({3}), Bytes(8, 0xEE)), 4, 5000, 32},
        {"PRINT POWER, large n skips 2 bytes", FormatId::PrintPower,
         concat(words({21}), Bytes(2, 0xEE)), 8, 999, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        // At most 20 rows are put in the file even where the header promises thousands, so most
        // cases also check that a file ending early is still read successfully.
        const std::size_t shown = std::min<std::size_t>(c.rows, 20);
        const Bytes data = test::streamBytes(std::size_t{c.rowBytes} * shown);
        bench.writeFile("A.PIC", concat(c.head, data));
        ASSERT_TRUE(test::readWhole(bench, formatEntry(c.format), "A.PIC"));
        const CodecState& codec = bench.system().codec;
        EXPECT_EQ(codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(codec.fileRows, c.rows);
        EXPECT_EQ(codec.fileWidth, c.width);
        // The whole-page window leaves the page's last byte column out.
        const std::size_t placed = std::min<std::size_t>(c.rowBytes, 127);
        for (std::size_t r = 0; r < shown; ++r) {
            // Rows follow each other at the file's full row length, even when the page takes less.
            // With 8192-byte rows, 127 bytes are placed and the other 8065 must be skipped before
            // the next row.
            const auto at = data.begin() + static_cast<std::ptrdiff_t>(r * c.rowBytes);
            // One byte more than the row is compared, so a reader writing past the row's end fails
            // here.
            ASSERT_EQ(rowStart(bench, static_cast<int>(r), placed + 1),
                      concat(Bytes(at, at + static_cast<std::ptrdiff_t>(placed)), {0xC3}))
                << "row " << r;
        }
        // The file ends there: the rows below keep what they had.
        EXPECT_EQ(bench.pageRow(static_cast<int>(shown))[0], 0xC3);
    }
}

TEST(SimpleRasterReaders, HeadersOfNoPictureGiveTheHeaderError) {
    struct Case {
        const char* what;
        FormatId format;
        Bytes file;
    };
    // Apart from the files that are too short, row data follows each header, so the refusal has to
    // come from the header's values. The PIG string with FF is split in two because a hex escape
    // would otherwise swallow the digits after it. PRINT POWER's n = 20 still counts as small: it
    // needs 2 * 21 = 42 bytes and gets 41.
    const Case cases[] = {
        {"PIG with a letter among its digits", FormatId::Pig,
         concat(pigHeader("00A0", "00010"), Bytes(100, 1))},
        {"PIG with a byte above 127 among its digits", FormatId::Pig,
         concat(pigHeader("0010",
                          "0\xFF"
                          "010"),
                Bytes(100, 1))},
        {"PIG of no rows", FormatId::Pig, concat(pigHeader("0010", "00000"), Bytes(100, 1))},
        {"PIG shorter than its header", FormatId::Pig, Bytes(17, '0')},
        {"BASIC of no width", FormatId::BasicBlock, concat(words({0, 5}), Bytes(10, 1))},
        {"BASIC of no rows", FormatId::BasicBlock, concat(words({8, 0}), Bytes(10, 1))},
        {"ART whose x1 is left of x0", FormatId::Art, concat(words({20, 3, 0, 5}), Bytes(10, 1))},
        {"ART of no rows", FormatId::Art, concat(words({0, 16, 5, 5}), Bytes(10, 1))},
        {"NEWSROOM PRO without its T", FormatId::NewsroomPro,
         [] {
             Bytes h = newsroomHeader(0, 1, 0, 7);
             // The rest stays consistent, 2 rows of 1 byte with 2 bytes of data, which leaves the
             // first letter as the sole reason to refuse.
             h[0] = 'S';
             return concat(h, Bytes(2, 1));
         }()},
        {"NEWSROOM PRO whose last row is above its first", FormatId::NewsroomPro,
         concat(newsroomHeader(9, 8, 0, 7), Bytes(2, 1))},
        {"NEWSROOM PRO whose last column is left of its first", FormatId::NewsroomPro,
         concat(newsroomHeader(0, 1, 9, 7), Bytes(2, 1))},
        {"PRINT POWER ending inside the bytes it skips", FormatId::PrintPower,
         concat(words({20}), Bytes(41, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("BAD.PIC", c.file);
        bench.fillPage(0xC3);
        EXPECT_FALSE(test::readWhole(bench, formatEntry(c.format), "BAD.PIC"));
        // The refusal has to come before any row reaches the page.
        EXPECT_EQ(bench.pageRow(0)[0], 0xC3);
    }
}

TEST(SimpleRasterWriters, OddWidthsComeBackExactly) {
    struct Case {
        const char* what;
        FormatId format;
        std::size_t headerBytes;
        std::size_t fileRowBytes;  // 11 bytes of range as the file stores them
    };
    const Case cases[] = {
        {"PIG", FormatId::Pig, 18, 11},
        {"BASIC", FormatId::BasicBlock, 4, 11},
        {"ART, filled up to whole words", FormatId::Art, 8, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            // The second argument differs from row to row, so that a row landing in the wrong
            // place shows up.
            bench.setPageRow(r, test::streamBytes(128, static_cast<std::size_t>(r) * 211));
        }
        std::vector<Bytes> before;
        // Copies the rows the range covers, 255 to 554, while the page still holds them.
        for (int r = 0; r < 300; ++r) before.push_back(bench.pageRow(255 + r));
        const FormatEntry& entry = formatEntry(c.format);
        ASSERT_TRUE(test::saveRange(bench, entry, "RT.PIC", test::rangeOf(7, 255, 11, 300)));
        const Bytes f = bench.readFile("RT.PIC");
        // For ART this is 8 + 12 * 300 = 3608 bytes, for PIG 18 + 11 * 300 = 3318.
        ASSERT_EQ(f.size(), c.headerBytes + c.fileRowBytes * 300);

        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, entry, "RT.PIC"));
        for (int r = 0; r < 300; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            // The range starts at byte 7 and is 11 bytes wide, and it comes back at the page's
            // left edge. The resize adds ART's zero filler byte, which the reader places like
            // picture data; for the other two it changes nothing.
            Bytes want(b.begin() + 7, b.begin() + 18);
            want.resize(c.fileRowBytes, 0);
            ASSERT_EQ(rowStart(bench, r, c.fileRowBytes + 1), concat(want, {0xC3})) << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(300)[0], 0xC3);
    }
}

TEST(SimpleRasterWriters, HeadersSayTheRange) {
    CodecBench bench;
    ASSERT_TRUE(
        test::saveRange(bench, formatEntry(FormatId::Pig), "H.PIG", test::rangeOf(0, 0, 101, 345)));
    Bytes f = bench.readFile("H.PIG");
    ASSERT_GE(f.size(), 18u);
    // The range is 101 bytes by 345 rows, written as "0101" and "00345" with leading zeros,
    // between 6 and 3 zero bytes.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 18),
              concat(concat(Bytes(6, 0), text("010100345")), Bytes(3, 0)));

    ASSERT_TRUE(test::saveRange(bench, formatEntry(FormatId::BasicBlock), "H.RAW",
                                test::rangeOf(0, 0, 3, 2)));
    f = bench.readFile("H.RAW");
    // The width is stored in pels: 3 bytes are 24.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 4), words({24, 2}));

    ASSERT_TRUE(
        test::saveRange(bench, formatEntry(FormatId::Art), "H.ART", test::rangeOf(0, 0, 3, 2)));
    f = bench.readFile("H.ART");
    // The order is x0, x1, y0, y1 with exclusive ends. The width stays at 24 pels although the
    // stored rows are filled up to 4 bytes.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 8), words({0, 24, 0, 2}));
}

TEST(SimpleRasterWriters, RasIsTheTopLeft80By184BytesWithoutAHeader) {
    CodecBench bench;
    for (int r = 0; r < bench.page().pageRows; ++r) {
        bench.setPageRow(r, test::streamBytes(128, static_cast<std::size_t>(r) * 77));
    }
    const FormatEntry& ras = formatEntry(FormatId::Ras);
    // A range larger than the screen is cut to it.
    ASSERT_TRUE(test::saveRange(bench, ras, "BIG.RAS", test::rangeOf(2, 1, 100, 300)));
    Bytes f = bench.readFile("BIG.RAS");
    ASSERT_EQ(f.size(), 80u * 184);
    // The range begins at page row 1, so the file's last row, 183, is page row 184. It also begins
    // at byte 2, hence the slice from 2 to 82.
    const Bytes row183 = bench.pageRow(184);
    EXPECT_EQ(Bytes(f.end() - 80, f.end()), Bytes(row183.begin() + 2, row183.begin() + 82));
    // A smaller one is filled up with zeros to 80 bytes and ends with the range.
    ASSERT_TRUE(test::saveRange(bench, ras, "SMALL.RAS", test::rangeOf(0, 0, 5, 3)));
    f = bench.readFile("SMALL.RAS");
    ASSERT_EQ(f.size(), 80u * 3);
    // Looks at the second stored row, which proves that the filler follows each row and is not
    // gathered at the end.
    EXPECT_EQ(Bytes(f.begin() + 80, f.begin() + 160), concat(rowStart(bench, 1, 5), Bytes(75, 0)));

    bench.fillPage(0xC3);
    ASSERT_TRUE(test::readWhole(bench, ras, "BIG.RAS"));
    EXPECT_EQ(rowStart(bench, 183, 81),
              concat(Bytes(row183.begin() + 2, row183.begin() + 82), {0xC3}));
    EXPECT_EQ(bench.pageRow(184)[0], 0xC3);
}

TEST(NewsroomProSniffing, OnlyAFileOfExactlyItsHeaderAndRowsLooksLikeOne) {
    // Columns 0 to 15 are 16 pels.
    const Bytes h = newsroomHeader(0, 9, 0, 15);  // 2 bytes × 10 rows
    EXPECT_TRUE(looksLikeNewsroomPro(h, 32 + 20));
    EXPECT_FALSE(looksLikeNewsroomPro(h, 32 + 21));
    // The sentence begins with T as well, so the first letter must not be enough.
    EXPECT_FALSE(looksLikeNewsroomPro(text("The quick brown fox jumps over the lazy dog"), 43));
    // One byte short of a header, with a file size that would fit: the length of the bytes at hand
    // has to be checked too.
    EXPECT_FALSE(looksLikeNewsroomPro(Bytes(h.begin(), h.begin() + 31), 32 + 20));
}

}  // namespace
}  // namespace talven
