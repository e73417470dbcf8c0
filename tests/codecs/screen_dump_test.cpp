/*
 * Checks screen dumps, a 7-byte header followed by the rows of a screen, in both directions and
 * for each entry of kScreenLayouts. codec.screenLayout must be set before a save or a read, since
 * it chooses the geometry; screenDumpLayoutOf goes the other way and finds the layout from a
 * file's first bytes. In interlaced layouts row r lies in bank r % interleave, and each bank takes
 * 8192 bytes. The tests compute file offsets from this by hand and compare them with rows of the
 * page.
 */
#include "codecs/screen_dump.h"

#include <gtest/gtest.h>

#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

const FormatEntry& screenDump() {
    return formatEntry(FormatId::ScreenDump);
}

// These are indexes into kScreenLayouts, so they must follow its order; the last test also uses 2
// and 8 directly.
constexpr std::uint8_t kCga = 0;
constexpr std::uint8_t kEga = 1;
constexpr std::uint8_t kHercules = 3;
constexpr std::uint8_t kVga = 4;

// Every page row distinct, so that a row placed in the wrong bank or at the wrong place shows.
void fillDistinctRows(CodecBench& bench) {
    // Rows that were alike would let a swap of two banks go unnoticed.
    for (int r = 0; r < bench.page().pageRows; ++r) {
        bench.setPageRow(r, test::streamBytes(bench.page().rowBytes(), std::size_t(r) * 1009));
    }
}

// FDh, then three little-endian words: segment, offset (zero here) and length.
Bytes header(std::uint16_t segment, std::uint16_t length) {
    return {0xFD, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(segment >> 8), 0,
            0,    static_cast<std::uint8_t>(length),  static_cast<std::uint8_t>(length >> 8)};
}

TEST(ScreenDump, CgaDumpIsTwoBanksOfInterlacedRowsAndReadsBackRowForRow) {
    CodecBench bench;
    fillDistinctRows(bench);
    std::vector<Bytes> before;
    for (int r = 0; r < 200; ++r) before.push_back(rowStart(bench, r, 80));
    bench.system().codec.screenLayout = kCga;
    ASSERT_TRUE(test::saveRange(bench, screenDump(), "CGA.BAS", test::rangeOf(0, 0, 80, 200)));

    const Bytes f = bench.readFile("CGA.BAS");
    ASSERT_EQ(f.size(), 16391u);
    // The length 3E80h is 16000, the 80 * 200 bytes of picture, although the two banks in the file
    // take 16384.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 7), Bytes({0xFD, 0x00, 0xB8, 0x00, 0x00, 0x80, 0x3E}));
    // Row 1 starts the second bank, row 2 follows row 0 in the first; each bank ends in zeros.
    EXPECT_EQ(Bytes(f.begin() + 7 + 8192, f.begin() + 7 + 8192 + 80), before[1]);
    // A bank holds 100 rows, 8000 bytes, which leaves 192 bytes of zeros before the next bank.
    EXPECT_EQ(Bytes(f.begin() + 7 + 80, f.begin() + 7 + 160), before[2]);
    EXPECT_EQ(Bytes(f.begin() + 7 + 8000, f.begin() + 7 + 8192), Bytes(192, 0));
    EXPECT_EQ(Bytes(f.begin() + 7 + 8192 + 8000, f.end()), Bytes(192, 0));

    bench.fillPage(0xC3);
    ASSERT_TRUE(test::readWhole(bench, screenDump(), "CGA.BAS"));
    for (int r = 0; r < 200; ++r) {
        ASSERT_EQ(rowStart(bench, r, 81), concat(before[static_cast<std::size_t>(r)], {0xC3}))
            << "row " << r;
    }
    EXPECT_EQ(bench.pageRow(200)[0], 0xC3);
}

TEST(ScreenDump, EveryLayoutRoundTripsWithItsOwnGeometry) {
    for (std::uint8_t layout = 0; layout < kScreenLayouts.size(); ++layout) {
        const ScreenLayout& l = kScreenLayouts[layout];
        SCOPED_TRACE(testing::Message() << "layout " << int{layout});
        CodecBench bench;
        fillDistinctRows(bench);
        std::vector<Bytes> before;
        // The range starts at byte 3 of row 5, so a writer that ignored its corner would save
        // other bytes. The read puts the picture at the top left, hence b.begin() + 3 compared
        // with the start of row r.
        for (int r = 0; r < l.rows; ++r) before.push_back(bench.pageRow(r + 5));
        bench.system().codec.screenLayout = layout;
        ASSERT_TRUE(
            test::saveRange(bench, screenDump(), "L.BAS", test::rangeOf(3, 5, l.rowBytes, l.rows)));
        const Bytes f = bench.readFile("L.BAS");
        // An interlaced file is made of whole banks, padding included; a layout without interleave
        // has just its rows. The header's length is rowBytes * rows in both cases.
        const std::size_t data =
            l.interleave == 1 ? std::size_t{l.rowBytes} * l.rows : std::size_t{l.interleave} * 8192;
        ASSERT_EQ(f.size(), 7 + data);
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 7),
                  header(l.segment, static_cast<std::uint16_t>(l.rowBytes * l.rows)));
        // The answer comes from the bytes alone. A new table entry whose header an earlier one
        // already matches would fail here.
        EXPECT_EQ(screenDumpLayoutOf(f), layout) << "the header names its own layout";

        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, screenDump(), "L.BAS"));
        EXPECT_EQ(bench.system().codec.fileRowBytes, l.rowBytes);
        EXPECT_EQ(bench.system().codec.fileRows, l.rows);
        int wrong = 0;
        for (int r = 0; r < l.rows; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            if (rowStart(bench, r, l.rowBytes) !=
                    Bytes(b.begin() + 3, b.begin() + 3 + l.rowBytes) &&
                ++wrong < 4) {
                ADD_FAILURE() << "row " << r;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(bench.pageRow(l.rows)[0], 0xC3);
    }
}

TEST(ScreenDump, TheChosenLayoutsSegmentMustMatch) {
    CodecBench bench;
    bench.writeFile("EGA.BAS", concat(header(0xA000, 28000), Bytes(28000, 0x5A)));
    // The file is a good EGA dump of 80 * 350 = 28000 bytes; it is refused because the reader goes
    // by the chosen layout and does not switch to the one the header names.
    bench.system().codec.screenLayout = kCga;
    EXPECT_FALSE(test::readWhole(bench, screenDump(), "EGA.BAS"));
    bench.system().codec.screenLayout = kEga;
    // Erasing gives zeros, so the checks after row 349 and on row 350 show that nothing was placed
    // beyond the picture.
    bench.page().erasePage();
    ASSERT_TRUE(test::readWhole(bench, screenDump(), "EGA.BAS"));
    EXPECT_EQ(rowStart(bench, 349, 81), concat(Bytes(80, 0x5A), {0}));
    EXPECT_EQ(bench.pageRow(350)[0], 0);
}

TEST(ScreenDump, NarrowShortAndWideRangesAreFilledOrCut) {
    CodecBench bench;
    fillDistinctRows(bench);
    System& s = bench.system();

    // A range 100 bytes wide keeps the left 90 bytes of each Hercules row.
    s.codec.screenLayout = kHercules;
    ASSERT_TRUE(test::saveRange(bench, screenDump(), "H.BAS", test::rangeOf(0, 0, 100, 348)));
    Bytes f = bench.readFile("H.BAS");
    ASSERT_EQ(f.size(), 7u + 4 * 8192);
    // With four banks, row 3 opens the last bank and row 4 follows row 0 in the first, 90 bytes
    // in. The 10 bytes cut from each row appear nowhere.
    EXPECT_EQ(Bytes(f.begin() + 7 + 3 * 8192, f.begin() + 7 + 3 * 8192 + 90),
              rowStart(bench, 3, 90));
    EXPECT_EQ(Bytes(f.begin() + 7 + 90, f.begin() + 7 + 180), rowStart(bench, 4, 90));

    // 100 rows of VGA: the header still announces the whole screen.
    s.codec.screenLayout = kVga;
    ASSERT_TRUE(test::saveRange(bench, screenDump(), "V.BAS", test::rangeOf(0, 0, 80, 100)));
    f = bench.readFile("V.BAS");
    // Without banks nothing is padded: 100 rows give 8000 bytes, while the header says 80 * 400 =
    // 32000. The length in the header therefore can't be used as the size of the data.
    ASSERT_EQ(f.size(), 7u + 8000);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 7), header(0xA000, 32000));

    // 100 rows of CGA, 50 in each bank, the rest of the banks zero; a range 40 bytes wide is
    // filled up with zeros to 80.
    s.codec.screenLayout = kCga;
    ASSERT_TRUE(test::saveRange(bench, screenDump(), "C.BAS", test::rangeOf(0, 0, 40, 100)));
    f = bench.readFile("C.BAS");
    ASSERT_EQ(f.size(), 16391u);
    // Rows 98 and 99 are each the 50th of their bank, at 49 * 80. The 50 rows take 4000 bytes, so
    // 4192 zeros follow.
    EXPECT_EQ(Bytes(f.begin() + 7 + 49 * 80, f.begin() + 7 + 50 * 80),
              concat(rowStart(bench, 98, 40), Bytes(40, 0)));
    EXPECT_EQ(Bytes(f.begin() + 7 + 8192 + 49 * 80, f.begin() + 7 + 8192 + 50 * 80),
              concat(rowStart(bench, 99, 40), Bytes(40, 0)));
    EXPECT_EQ(Bytes(f.begin() + 7 + 50 * 80, f.begin() + 7 + 8192), Bytes(8192 - 4000, 0));
    EXPECT_EQ(Bytes(f.begin() + 7 + 8192 + 50 * 80, f.end()), Bytes(8192 - 4000, 0));
}

TEST(ScreenDump, AnInterlacedDumpCutShortPlacesWhatItHas) {
    CodecBench bench;
    bench.system().codec.screenLayout = kCga;
    // Bank 0 whole, bank 1 cut after 1.5 rows.
    const Bytes bank0 = test::streamBytes(8192);
    const Bytes bank1 = test::streamBytes(120, 50000);
    bench.writeFile("CUT.BAS", concat(concat(header(0xB800, 16384), bank0), bank1));
    bench.fillPage(0xC3);
    // A short file still counts as read. Once bank 1 has begun, its lacking bytes are placed as
    // zeros: row 3 gets 40 bytes and 40 zeros, row 199 only zeros, and the C3h after it shows that
    // the filling stops at byte 80.
    ASSERT_TRUE(test::readWhole(bench, screenDump(), "CUT.BAS"));
    EXPECT_EQ(rowStart(bench, 0, 80), Bytes(bank0.begin(), bank0.begin() + 80));
    EXPECT_EQ(rowStart(bench, 198, 80), Bytes(bank0.begin() + 7920, bank0.begin() + 8000));
    EXPECT_EQ(rowStart(bench, 1, 80), Bytes(bank1.begin(), bank1.begin() + 80));
    EXPECT_EQ(rowStart(bench, 3, 80), concat(Bytes(bank1.begin() + 80, bank1.end()), Bytes(40, 0)));
    EXPECT_EQ(rowStart(bench, 199, 81), concat(Bytes(80, 0), {0xC3}));

    // Only the header: the page keeps what it had.
    bench.writeFile("EMPTY.BAS", header(0xB800, 16384));
    // With no data at all, by contrast, no zeros are placed.
    bench.fillPage(0xC3);
    ASSERT_TRUE(test::readWhole(bench, screenDump(), "EMPTY.BAS"));
    EXPECT_EQ(rowStart(bench, 0, 80), Bytes(80, 0xC3));
}

TEST(ScreenDump, HeadersAreRecognisedByMarkSegmentAndLength) {
    struct Case {
        const char* what;
        Bytes head;
        std::optional<std::uint8_t> layout;
    };
    // Both broken headers differ from a good CGA header in one byte, so each shows that this byte
    // is looked at.
    Bytes offsetSet = header(0xB800, 16000);
    offsetSet[3] = 1;
    Bytes noMark = header(0xB800, 16000);
    noMark[0] = 0xFE;
    // Neither segment nor length is enough alone. AT&T, Hercules and 512 x 512 share the length
    // 8000h and differ by segment, while EGA and 512 x 512 share A000h and differ by length. CGA
    // is known by 4000h, its two full banks, as well as by the 16000 that the writer stores. The
    // last case ends before the length word, which must not be read then.
    const Case cases[] = {
        {"CGA as BASIC saves its 16 KB", header(0xB800, 0x4000), kCga},
        {"AT&T with its four banks", header(0xB800, 0x8000), 2},
        {"Hercules with its four banks", header(0xB000, 0x8000), kHercules},
        {"EGA", header(0xA000, 28000), kEga},
        {"512 x 512", header(0xA000, 32768), 8},
        {"an offset in the segment", offsetSet, std::nullopt},
        {"no FDh", noMark, std::nullopt},
        {"a length of no screen", header(0xA000, 1234), std::nullopt},
        {"a segment of no layout", header(0xB400, 16000), std::nullopt},
        {"too short", Bytes{0xFD, 0x00, 0xB8}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screenDumpLayoutOf(c.head), c.layout);
    }
}

}  // namespace
}  // namespace talven
