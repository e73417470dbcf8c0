/*
 * Puts WPG files together record by record, reads them into a page filled with 0xC3, and checks
 * the rows that arrive and the bytes that must stay. The reader tests go through the forms of
 * record length, the row codes, the colour map and lengths that don't match the data. The writer
 * tests compare saved bytes and a single coded row with sequences worked out by hand, and the
 * round trip saves a range, wipes the page and reads the range back.
 */
#include "codecs/wpg.h"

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

const FormatEntry& wpg() {
    return formatEntry(FormatId::Wpg);
}

// The header is 16 bytes long, so the default offset points right behind it. Another value sends
// the reader elsewhere in the file without moving the records.
Bytes wpgHeader(std::uint32_t firstRecord = 16) {
    Bytes h = {0xFF, 'W', 'P', 'C'};
    test::putLe32(h, firstRecord);
    test::append(h, {1, 0x16, 1, 0, 0, 0, 0, 0});
    return h;
}

// A record with the shortest length form that holds its data; `longForm` forces the 32-bit one.
Bytes record(std::uint8_t type, const Bytes& data, bool longForm = false) {
    // FFh in the length byte announces a longer form, so one byte can hold 254 at most: 300 is
    // written FF 2C 01. The top bit of the next word marks the 32-bit form, which is why the
    // 16-bit one ends at 7FFFh; a forced length of 5 is FF 00 80 05 00.
    Bytes r = {type};
    if (longForm || data.size() > 0x7FFF) {
        r.push_back(0xFF);
        test::putLe16(r, 0x8000 | static_cast<std::uint32_t>(data.size() >> 16));
        test::putLe16(r, static_cast<std::uint32_t>(data.size() & 0xFFFF));
    } else if (data.size() >= 0xFF) {
        r.push_back(0xFF);
        test::putLe16(r, static_cast<std::uint32_t>(data.size()));
    } else {
        r.push_back(static_cast<std::uint8_t>(data.size()));
    }
    return test::concat(r, data);
}

// Five 16-bit words, ten bytes in all, come before the row codes. The record length has to cover
// both.
Bytes bitmap(std::uint16_t width, std::uint16_t height, const Bytes& code) {
    Bytes b;
    test::putLe16(b, width);
    test::putLe16(b, height);
    test::putLe16(b, 1);
    test::putLe16(b, 300);
    test::putLe16(b, 300);
    return test::concat(b, code);
}

// Every code of the row coding, and runs across the ends of rows: 20 pels (3 bytes) a row.
const Bytes kCodes = {
    0x85, 0x55,              // 5 × 55h: rows 0 and 1 begin with it, across the row's end
    0x01, 0x12,              // one byte as it is
    0x80, 0x02, 0x01, 0x0F,  // 2 × FFh, then 0Fh: row 2
    0x00, 0x02,              // row 2 twice more: rows 3 and 4
    0xFF, 0x3D,              // 127 × 3Dh: rows 5 to 46 and one byte of row 47
};

TEST(WpgReader, EveryCodeOfTheRowsInTheSenseOfTheColourMap) {
    struct Case {
        const char* what;
        Bytes colourMap;    // the record, or none
        // XORed with the file's bytes to get the page's. It is FFh only where the map makes colour
        // 0 white and colour 1 black.
        std::uint8_t flip;  // what the map does to the file's bytes
    };
    // A map record holds the first index and the number of entries as words, then three bytes per
    // entry, so two entries take 4 + 6 = 10 bytes. A map that gives only colour 1, or neither
    // colour, leaves the sense as it is without a map.
    const Case cases[] = {
        {"no colour map: a set bit is white", {}, 0x00},
        {"colour 0 black, 1 white", {0x0E, 10, 0, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}, 0x00},
        {"colour 0 white, 1 black", {0x0E, 10, 0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0}, 0xFF},
        {"colour 1 alone", {0x0E, 7, 1, 0, 1, 0, 0, 0, 0}, 0x00},
        {"a map of no entries 0 and 1", {0x0E, 7, 7, 0, 1, 0, 0xFF, 0xFF, 0xFF}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = wpgHeader();
        file = test::concat(file, record(0x0F, {1, 0, 0x50, 0x19, 0xE0, 0x2E}));
        // The records ahead of the bitmap use different length forms. A reader that got one length
        // wrong would look for the next record in the middle of the data and miss the bitmap.
        file = test::concat(file, record(0x11, Bytes(300, 0x77)));  // a 16-bit length
        file = test::concat(file, c.colourMap);
        file = test::concat(file, record(0x12, Bytes(5, 0x0B), true));  // a 32-bit length
        file = test::concat(file, record(0x0B, bitmap(20, 48, kCodes), true));
        file = test::concat(file, record(0x10, {}));
        CodecBench bench;
        bench.fillPage(0xC3);
        bench.writeFile("A.WPG", file);
        ASSERT_TRUE(test::readWhole(bench, wpg(), "A.WPG"));
        EXPECT_EQ(bench.system().codec.fileRowBytes, 3);
        EXPECT_EQ(bench.system().codec.fileRows, 48);
        EXPECT_EQ(bench.system().codec.fileWidth, 20);
        auto bytes = [&](std::initializer_list<std::uint8_t> inFile) {
            Bytes b;
            for (std::uint8_t v : inFile) b.push_back(static_cast<std::uint8_t>(v ^ c.flip));
            return b;
        };
        EXPECT_EQ(rowStart(bench, 0, 3), bytes({0x55, 0x55, 0x55}));
        EXPECT_EQ(rowStart(bench, 1, 3), bytes({0x55, 0x55, 0x12}));
        for (int r = 2; r <= 4; ++r) EXPECT_EQ(rowStart(bench, r, 3), bytes({0xFF, 0xFF, 0x0F}));
        for (int r = 5; r <= 46; ++r) EXPECT_EQ(rowStart(bench, r, 3), bytes({0x3D, 0x3D, 0x3D}));
        // The data ends after one byte of the last row: the rest of it is white.
        EXPECT_EQ(rowStart(bench, 47, 4), test::concat(bytes({0x3D}), {0xFF, 0xFF, 0xC3}));
        EXPECT_EQ(bench.pageRow(48)[0], 0xC3);
    }
}

TEST(WpgReader, LengthsThatLie) {
    // Each pair is a run of three, one whole row of 24 pels.
    const Bytes code = {0x83, 0x00, 0x83, 0x0F, 0x83, 0xF0};  // rows 00h, 0Fh, F0h
    struct Case {
        const char* what;
        Bytes file;
        bool accepted;
        int rowsRead;
    };
    Bytes shortBitmap = record(0x0B, bitmap(24, 3, code));
    // The bitmap's 10 + 6 bytes use the one-byte length form, so index 1 is the whole length.
    // Taking 2 off it leaves the last pair in the file but outside the record.
    shortBitmap[1] = static_cast<std::uint8_t>(shortBitmap[1] - 2);  // the last row left out
    Bytes longBitmap = record(0x0B, bitmap(24, 3, code));
    longBitmap[1] = 0xF0;  // past the end of the file
    // A bitmap with a wrong length is still read as far as its data goes. The other files are
    // refused: the record claiming 4000h bytes leaves no place to look for the bitmap, and three
    // bytes can't hold its ten-byte head.
    const Case cases[] = {
        {"a bitmap shorter than its rows", test::concat(wpgHeader(), shortBitmap), true, 2},
        {"a bitmap longer than the file", test::concat(wpgHeader(), longBitmap), true, 3},
        {"a record before it that runs past the file",
         test::concat(test::concat(wpgHeader(), {0x0E, 0xFF, 0x00, 0x40}),
                      record(0x0B, bitmap(24, 3, code))),
         false, 0},
        {"a bitmap record too short for its head",
         test::concat(wpgHeader(), record(0x0B, {1, 0, 1})), false, 0},
        {"the end record first",
         test::concat(test::concat(wpgHeader(), record(0x10, {})),
                      record(0x0B, bitmap(24, 3, code))),
         false, 0},
        {"the first record past the file",
         test::concat(wpgHeader(5000), record(0x0B, bitmap(24, 3, code))), false, 0},
        {"no WPC",
         test::concat(Bytes{0xFF, 'W', 'P', 'D', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0},
                      record(0x0B, bitmap(24, 3, code))),
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        bench.writeFile("L.WPG", c.file);
        ASSERT_EQ(test::readWhole(bench, wpg(), "L.WPG"), c.accepted);
        const Bytes rows[] = {{0x00, 0x00, 0x00}, {0x0F, 0x0F, 0x0F}, {0xF0, 0xF0, 0xF0}};
        for (int r = 0; r < 3; ++r) {
            // For a refused file rowsRead is 0, so all three rows must still hold the fill.
            EXPECT_EQ(rowStart(bench, r, 3), r < c.rowsRead ? rows[r] : Bytes(3, 0xC3)) << r;
        }
    }
}

TEST(WpgWriter, TheRecordsAroundTheBitmap) {
    CodecBench bench;
    bench.fillPage(0x00);
    ASSERT_TRUE(test::saveRange(bench, wpg(), "H.WPG", test::rangeOf(0, 0, 3, 2)));
    const Bytes f = bench.readFile("H.WPG");
    // The bitmap's length is written in the 32-bit form even though it is only 18: ten bytes of
    // head and two rows of four. The map makes colour 0 black and colour 1 white, so the page's
    // bytes go out without a flip.
    Bytes want = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0, 0x0F, 6, 1, 0, 0x50,
                  0x19, 0xE0, 0x2E, 0x0E, 10, 0, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0B, 0xFF,
                  0x00, 0x80, 18, 0, 24, 0, 2, 0, 1, 0, 0x2C, 1, 0x2C, 1,
                  // each row of three black bytes, as they are
                  3, 0, 0, 0, 3, 0, 0, 0, 0x10, 0};
    EXPECT_EQ(f, want);
}

TEST(WpgWriter, RunsOfFourTo124AndLiteralsOfUpTo127) {
    Bytes row;
    row.insert(row.end(), 3, 0x11);    // too short for a run
    row.insert(row.end(), 130, 0x22);  // 124 and 6
    row.insert(row.end(), 200, 0x00);
    // Neighbouring bytes always differ, even where the values wrap past 255, so these 200 contain
    // no run.
    for (std::size_t i = 0; i < 200; ++i) row[133 + i] = static_cast<std::uint8_t>(i * 2 + 1);
    Bytes out(wpgRowBound(row.size()));
    const std::optional<std::size_t> n = encodeWpgRow(row, out);
    ASSERT_TRUE(n.has_value());
    // The run of 130 is split into 124 (FCh) and 6 (86h). The 200 literals after it become 127 and
    // 73, each group with its own count.
    Bytes want = {3, 0x11, 0x11, 0x11, 0x80 + 124, 0x22, 0x86, 0x22, 127};
    for (std::size_t i = 0; i < 127; ++i) want.push_back(static_cast<std::uint8_t>(i * 2 + 1));
    want.push_back(73);
    for (std::size_t i = 127; i < 200; ++i) want.push_back(static_cast<std::uint8_t>(i * 2 + 1));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n)), want);
}

TEST(WpgRoundTrip, OddRangesComeBackExactly) {
    struct Case {
        int left, top, width, height;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{9, 31, 45, 13}, Case{0, 1, 127, 400}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " height " << c.height);
        CodecBench bench;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::mixedRow(128, static_cast<std::size_t>(r)));
        }
        // Kept aside before the save, because the same page is wiped and read into afterwards.
        std::vector<Bytes> before;
        for (int r = 0; r < c.height; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, wpg(), "RT.WPG",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, wpg(), "RT.WPG"));
        for (int r = 0; r < c.height; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            // Compares one byte more than the range is wide, to catch a read that goes too far
            // right. With the widest range, 127, this is just the full 128-byte row.
            ASSERT_EQ(rowStart(bench, r, static_cast<std::size_t>(c.width) + 1),
                      test::concat(Bytes(b.begin() + c.left, b.begin() + c.left + c.width), {0xC3}))
                << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(c.height)[0], 0xC3);
    }
}

}  // namespace
}  // namespace talven
