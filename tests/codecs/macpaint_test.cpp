/*
 * Tests reading and writing of 576 by 720 pictures whose rows are inverted and packed, with or
 * without a 128-byte MacBinary header in front of the 512-byte MacPaint header. The reader must
 * work out from the first bytes where the rows start, at 512 or 640, and asks the user when the
 * header looks wrong. The bench supplies keys in advance and records tones and screen text, so
 * both the silent and the asking paths can be checked. Writer tests look at exact bytes, then read
 * the file back through the reader.
 */
#include "codecs/macpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/packbits.h"
#include "ui/keys.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

FormatEntry macRead() {
    return test::entryWith(FormatId::MacPaint, macPaintReadHeader, macBinaryWriteHeader, nullptr,
                           macBinaryWriteBody);
}
// This entry has no header reader and is used for saving only; the files it makes are read back
// through macRead.
FormatEntry macNoHead() {
    return test::entryWith(FormatId::MacPaintNoHeader, nullptr, macPaintWriteHeader, nullptr,
                           macPaintWriteBody);
}

Bytes inverted(Bytes b) {
    for (auto& x : b) x = static_cast<std::uint8_t>(~x);
    return b;
}

// The version is a big-endian number whose lowest byte is at offset 3. The patterns behind it stay
// zero.
Bytes bareHeader(std::uint8_t version) {
    Bytes h(kMacPaintHeaderBytes, 0);
    h[3] = version;
    return h;
}

// A MacBinary header that passes for one: version 0, name "PIC", type and creator, no
// resource fork.
Bytes macBinary() {
    Bytes h(kMacBinaryHeaderBytes, 0);
    h[1] = 3;
    h[2] = 'P';
    h[3] = 'I';
    h[4] = 'C';
    // Type and creator, four letters each, fill offsets 65 to 72. The fork lengths from offset 83
    // on stay zero, and the reader accepts the header even so.
    const std::string type = "PNTGMPNT";
    std::copy(type.begin(), type.end(), h.begin() + 65);
    return h;
}

// Two rows and a literal: 11 22 33, three 44s, 129 55s (a flag byte 80h) running from row 0
// into row 1, then 60..68 ending row 1. The file stores them inverted.
const Bytes kPackedRows = {0x02, 0x11, 0x22, 0x33, 0xFE, 0x44, 0x80, 0x55, 0x08,
                           0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68};
// Row 0 holds 6 bytes before the run, so it takes 72 - 6 = 66 of the 129 repeated bytes. The other
// 63 start row 1, and the nine literals complete it.
std::vector<Bytes> unpackedRows() {
    Bytes row0 = {0x11, 0x22, 0x33, 0x44, 0x44, 0x44};
    row0.resize(72, 0x55);
    Bytes row1(63, 0x55);
    for (std::uint8_t b = 0x60; b <= 0x68; ++b) row1.push_back(b);
    return {inverted(row0), inverted(row1)};
}

// Needs a page filled with C3h before the read. The picture is 720 rows high, but rows for which
// the file has no data must be left alone.
void expectPackedRowsAtTop(CodecBench& bench) {
    const std::vector<Bytes> want = unpackedRows();
    EXPECT_EQ(rowStart(bench, 0, 72), want[0]);
    EXPECT_EQ(rowStart(bench, 1, 72), want[1]);
    EXPECT_EQ(bench.pageRow(0)[72], 0xC3) << "right of the picture stays";
    EXPECT_EQ(rowStart(bench, 2, 72), Bytes(72, 0xC3)) << "the data ended";
}

TEST(MacPaintReader, GuessesWhereThePictureStarts) {
    // 81h is negative as a signed byte; the rest of the header is good, so the picture must still
    // be found at byte 640 without a question.
    Bytes negativeVersion = macBinary();
    negativeVersion[0] = 0x81;
    // Neither name nor type can be recognised here. The two nonzero bytes are all that sets this
    // block apart from the start of a bare file of version 0.
    Bytes blanked(kMacBinaryHeaderBytes, 0);
    blanked[0] = 0x07;
    blanked[65] = 0x01;
    Bytes typeOnly(kMacBinaryHeaderBytes, 0);
    std::copy_n("PNTG", 4, typeOnly.begin() + 65);
    struct Case {
        const char* what;
        Bytes before;  // everything in front of the packed rows
    };
    const Case cases[] = {
        {"a bare MacPaint file", bareHeader(2)},
        {"a bare MacPaint file of version 5", bareHeader(5)},
        // All zero: no MacBinary header, but a bare file of version 0 with blank patterns.
        {"a bare file of version 0 without patterns", bareHeader(0)},
        {"a MacBinary header blanked but for its file type", concat(typeOnly, bareHeader(0))},
        {"a blanked MacBinary header", concat(blanked, bareHeader(2))},
        {"a MacBinary header", concat(macBinary(), bareHeader(2))},
        {"a MacBinary version read as negative", concat(negativeVersion, bareHeader(2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        bench.writeFile("A.MAC", concat(c.before, kPackedRows));
        ASSERT_TRUE(test::readWhole(bench, macRead(), "A.MAC"));  // no key is read
        EXPECT_EQ(bench.system().codec.fileRowBytes, 72);
        EXPECT_EQ(bench.system().codec.fileRows, 720);
        expectPackedRowsAtTop(bench);
        // An empty tone sequence shows that the reader did not ask: the question is announced by a
        // tone, as the next test checks.
        EXPECT_EQ(test::toneSequence(bench.test().machine().speaker().takeEvents()), "");
    }
}

TEST(MacPaintReader, AsksAboutFilesOfAnotherKind) {
    Bytes resourceFork = macBinary();
    // Offset 90 is the lowest byte of the resource fork's big-endian length, which becomes 1.
    resourceFork[90] = 1;
    Bytes digitName = macBinary();
    digitName[2] = '1';
    struct Case {
        const char* what;
        Bytes first;
        std::vector<std::uint16_t> keys;
        bool accepted;
    };
    const Case cases[] = {
        {"a resource fork, loaded with Enter", resourceFork, {keycode::kEnter}, true},
        {"version 6, refused with Esc", bareHeader(6), {keycode::kEsc}, false},
        {"a name starting with a digit; other keys wait",
         digitName,
         {0x2D78, 0x3920, keycode::kEnter},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        std::vector<std::pair<int, std::string>> shown;
        bench.test().machine().setScreenTextTrace(
            [&](int x, int y, std::span<const std::uint8_t> t) {
                // Packs the position into one number, so the corner at x 32, y 64 is recorded as
                // 64032.
                shown.emplace_back(x + 1000 * y, std::string(t.begin(), t.end()));
            });
        // The keys have to be queued before the read, because readWhole runs through the question
        // without returning to the test.
        for (std::uint16_t k : c.keys) ASSERT_TRUE(bench.test().machine().keyboard().push(k));
        // Taken for a MacBinary header: the picture starts at byte 640.
        const Bytes file = concat(
            concat(Bytes(c.first.begin(), c.first.begin() + 128), bareHeader(2)), kPackedRows);
        bench.writeFile("B.MAC", file);
        EXPECT_EQ(test::readWhole(bench, macRead(), "B.MAC"), c.accepted);
        if (c.accepted) expectPackedRowsAtTop(bench);
        // The tone sounds once, whether the user then accepts or refuses the file.
        EXPECT_EQ(test::toneSequence(bench.test().machine().speaker().takeEvents()), "blop");
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown[0].first, 32 + 1000 * 64) << "the panel's corner";
        EXPECT_NE(shown[1].second.find("This file has an invalid file header. Press Esc to"),
                  std::string::npos);
        EXPECT_NE(shown[2].second.find("quit now, or press enter to attempt to load the file"),
                  std::string::npos);
    }
}

TEST(MacPaintReader, RefusesFilesTooShortForTheirHeaders) {
    const Bytes bare = bareHeader(2);
    struct Case {
        const char* what;
        Bytes file;
    };
    // The last two cases are one byte short: 511 of 512, and 128 + 511 = 639 of the 640 bytes
    // needed behind a MacBinary header.
    const Case cases[] = {
        {"shorter than 128 bytes", Bytes(100, 0)},
        {"a bare header cut short", Bytes(bare.begin(), bare.begin() + 511)},
        {"a MacBinary header without all its MacPaint header", concat(macBinary(), Bytes(511, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("S.MAC", c.file);
        EXPECT_FALSE(test::readWhole(bench, macRead(), "S.MAC"));
    }
}

// Page rows whose bytes make single bytes and pairs in turn (x, y, y, ...), which pack to 96
// bytes a row, more than the 72 they unpack to.
Bytes pairedRow(int r) {
    Bytes row(128);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Integer division gives both bytes of a pair the same value. Row 0 starts 00 80 80 03 81
        // 81. A single byte and a pair pack to two bytes each, so 3 bytes become 4 and 72 become
        // 96.
        row[i] =
            static_cast<std::uint8_t>(i % 3 == 0 ? (r * 7 + i) & 0xFF : 0x80 + (r + i / 3) % 64);
    }
    return row;
}

TEST(MacPaintRoundTrip, RowsPackedLongerThanTheyAreAllComeBack) {
    CodecBench bench;
    for (int r = 0; r < 720; ++r) bench.setPageRow(r, pairedRow(r));
    // At 96 bytes a row the packed data comes to about 69120 bytes against 51840 unpacked. A
    // reader that fetched only the unpacked size would lose the last rows.
    ASSERT_TRUE(test::saveRange(bench, macNoHead(), "P.MAC", test::rangeOf(0, 0, 72, 720)));
    // About 96 bytes a row, where a byte next to a pair does not happen to equal it.
    EXPECT_GT(bench.readFile("P.MAC").size(), kMacPaintHeaderBytes + 720 * 90);

    bench.fillPage(0xC3);
    ASSERT_TRUE(test::readWhole(bench, macRead(), "P.MAC"));
    for (int r = 0; r < 720; ++r) {
        const Bytes want = pairedRow(r);
        ASSERT_EQ(rowStart(bench, r, 72), Bytes(want.begin(), want.begin() + 72)) << "row " << r;
    }
    EXPECT_EQ(bench.pageRow(720)[0], 0xC3);
}

TEST(MacPaintWriter, AlwaysWrites576By720) {
    struct Case {
        const char* what;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"a narrow short range, filled up with black", 5, 7, 37, 23},
        {"a range wider than the picture, cut", 3, 0, 100, 1},
        {"a range taller than the picture", 0, 10, 72, 740},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::streamBytes(128, static_cast<std::size_t>(r) * 131));
        }
        std::vector<Bytes> before;
        // 720 rows are copied from c.top on, whatever the range's height, since no more than that
        // can be in the file. For the tall range these are rows 10 to 729.
        for (int r = 0; r < 720; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, macNoHead(), "W.MAC",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        const Bytes file = bench.readFile("W.MAC");
        ASSERT_GT(file.size(), kMacPaintHeaderBytes);
        Bytes header = bareHeader(2);
        // The eight bytes behind the version, the first pattern, are set; the other patterns stay
        // zero.
        std::fill(header.begin() + 4, header.begin() + 12, 0xFF);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 512), header);

        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, macRead(), "W.MAC"));
        const std::size_t kept = static_cast<std::size_t>(std::min(c.width, 72));
        for (int r = 0; r < 720; ++r) {
            // Zero is black on the page, so this row already holds the filling expected to the
            // right of a narrow range and below a short one.
            Bytes want(72, 0);
            if (r < c.height) {
                const Bytes& b = before[static_cast<std::size_t>(r)];
                std::copy_n(b.begin() + c.left, kept, want.begin());
            }
            ASSERT_EQ(rowStart(bench, r, 72), want) << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(720)[0], 0xC3) << "no row beyond 720";
    }
}

TEST(MacPaintWriter, PacksEachRowOnItsOwn) {
    CodecBench bench;
    Bytes row0(128, 0x0F);  // 72 equal bytes: one repeat packet of 1 − 72
    Bytes row1(128, 0x00);
    row1[0] = 0x01;
    row1[1] = 0x02;
    row1[2] = 0x02;  // a pair is a repeat packet, never part of a literal
    row1[3] = 0x03;
    bench.setPageRow(0, row0);
    bench.setPageRow(1, row1);
    ASSERT_TRUE(test::saveRange(bench, macNoHead(), "R.MAC", test::rangeOf(0, 0, 72, 2)));
    const Bytes file = bench.readFile("R.MAC");
    // Row 1 ends with 68 zero bytes and the filling rows are zero as well, yet the runs are not
    // joined. Each filling row costs its own two bytes, so the file has 512 + 10 + 1436 = 1958.
    ASSERT_EQ(file.size(), 512 + 10 + 718 * 2u) << "718 rows of zero bytes follow";
    const Bytes rows(file.begin() + 512, file.begin() + 512 + 10);
    // The bytes are inverted before packing, so 0Fh appears as F0h. A repeat flag stands for 257
    // minus its value: B9h is 185 and gives 72, BDh is 189 and gives 68.
    EXPECT_EQ(rows, (Bytes{0xB9, 0xF0,                          // row 0
                           0x00, 0xFE, 0xFF, 0xFD, 0x00, 0xFC,  // row 1: FE, FD FD, FC
                           0xBD, 0xFF}));                       // and 68 zero bytes
    for (std::size_t i = 512 + 10; i < file.size(); i += 2) {
        ASSERT_EQ(file[i], 0xB9);
        ASSERT_EQ(file[i + 1], 0xFF);
    }
}

TEST(MacPaintWriter, MacBinaryHeaderDescribesTheFile) {
    CodecBench bench;
    for (int r = 0; r < 50; ++r) bench.setPageRow(r, test::streamBytes(128, r * 77u));
    ASSERT_TRUE(test::saveRange(bench, macRead(), "HEAD.MAC", test::rangeOf(0, 0, 72, 50)));
    const Bytes f = bench.readFile("HEAD.MAC");
    ASSERT_GT(f.size(), 640u);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 8) << "the length of HEAD.MAC";
    EXPECT_EQ(std::string(f.begin() + 2, f.begin() + 10), "HEAD.MAC");
    EXPECT_TRUE(std::all_of(f.begin() + 10, f.begin() + 65, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string(f.begin() + 65, f.begin() + 73), "PNTGMPNT");
    EXPECT_EQ(f[73], 0x01);
    // The length is big-endian and leaves out the 128 bytes of the MacBinary header itself. The
    // first byte is widened to unsigned so that shifting it by 24 cannot reach a sign bit.
    const std::uint32_t dataFork = std::uint32_t{f[83]} << 24 | f[84] << 16 | f[85] << 8 | f[86];
    EXPECT_EQ(dataFork, f.size() - 128);
    // The first four bytes are the resource fork's length. It has to be zero, or the reader would
    // ask before loading the file.
    EXPECT_EQ(Bytes(f.begin() + 87, f.begin() + 99),
              (Bytes{0, 0, 0, 0, 0x9B, 0x41, 0x8C, 0xFA, 0x9B, 0x41, 0x8C, 0xFE}));
    EXPECT_TRUE(
        std::all_of(f.begin() + 99, f.begin() + 128, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 136), (Bytes{0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF}));

    bench.fillPage(0xC3);
    // No key is queued, so the writer's own header must pass the reader's checks.
    ASSERT_TRUE(test::readWhole(bench, macRead(), "HEAD.MAC"));  // no prompt
    for (int r = 0; r < 50; ++r) {
        const Bytes want = test::streamBytes(128, r * 77u);
        ASSERT_EQ(rowStart(bench, r, 72), Bytes(want.begin(), want.begin() + 72)) << "row " << r;
    }
}

TEST(MacPaintWriter, EscDuringTheSaveAddsNoBlackRows) {
    CodecBench bench;
    // Esc waits in the keyboard before the save starts. The save still reports success, but the
    // rows that normally fill the picture up to 720 are left out.
    ASSERT_TRUE(bench.test().machine().keyboard().push(keycode::kEsc));
    ASSERT_TRUE(test::saveRange(bench, macRead(), "ESC.MAC", test::rangeOf(0, 0, 72, 300)));
    const Bytes f = bench.readFile("ESC.MAC");
    // The first batch of rows was fetched, then Esc ended the save: no rows were written.
    ASSERT_EQ(f.size(), 640u);
    EXPECT_EQ(Bytes(f.begin() + 83, f.begin() + 87), (Bytes{0, 0, 0x02, 0x00}))
        << "the data fork holds the MacPaint header alone";
}

TEST(MacBinaryName, IsTheFileNameAMacintoshAccepts) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name is what follows the last backslash, slash or colon, cut to 31 characters with its
    // case kept. An empty name, or one that starts with a digit, is replaced by TALVEN; a leading
    // digit would make the reader ask about the file.
    const Case cases[] = {
        {"C:\\PICS\\CAT.MAC", "CAT.MAC"},
        {"C:CAT.MAC", "CAT.MAC"},
        {"D:/work/a.mac", "a.mac"},
        {"C:\\PICS\\A_VERY_LONG_NAME_OF_FORTY_CHARACTERS.MAC", "A_VERY_LONG_NAME_OF_FORTY_CHARA"},
        {"C:\\1989.MAC", "TALVEN"},
        {"C:\\PICS\\", "TALVEN"},
        {"", "TALVEN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macBinaryName(c.path), c.name) << c.path;
    }
}

}  // namespace
}  // namespace talven
