/*
 * Checks the readers of fax and PDA files and the fax writer against code strings written out by
 * hand. Bits packs such strings into bytes, the bench holds them as a file, and after a read the
 * page rows are compared byte by byte, with one byte more on the right to show that nothing was
 * written past the row. The round trip instead saves page rows, wipes the page and reads the rows
 * back. On the page a white pel is a set bit, so white paper is FFh.
 */
#include "codecs/fax_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/record_bytes.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::rowStart;

const FormatEntry& fax() {
    return formatEntry(FormatId::Fax);
}

// Bits written as the T.4 tables print the codes, packed most significant first.
class Bits {
public:
    Bits& operator<<(const std::string& code) {
        for (char c : code) {
            // A new byte starts as zero when the one before is full, so codes run on across byte
            // borders and the unused low bits of the last byte stay 0. "00111" alone gives 38h.
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if (c == '1')
                bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | 0x80 >> bits_ % 8);
            ++bits_;
        }
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::size_t bits_ = 0;
};

const std::string kEol = "000000000001";
// White 1728 = make-up 1728 + terminating 0; black 1728 = make-up 1728 + terminating 0.
const std::string kWhiteLine =
    "010011011"
    "00110101";
// A coded row begins with a white run, so a row that is black from its first pel needs the white
// code for length 0 in front.
const std::string kBlackLine =
    "00110101"
    "0000001100101"
    "0000110111";

// Rows of 216 bytes need a page wider than the default 1024 pels: 2048.
test::TestSystemOptions widePage() {
    test::TestSystemOptions o;
    o.rowBytes = 256;
    return o;
}

TEST(FaxReader, UnalignedRowsEndedByEolsAfterFillBytes) {
    Bits code;
    code << kWhiteLine << kEol;
    // 10 white, 5 black, then the EOL: the rest of the row is white.
    code << "00111"
         << "0011" << kEol;
    // A black run that reaches the row's end: 1720 white, 8 black.
    code << "011000"
            "01011001"
         << "000101" << kEol;
    code << kBlackLine << kEol;
    for (int i = 0; i < 5; ++i) code << kEol;  // with the last row's EOL, the return to control
    code << kWhiteLine << kEol;                // past the end of the page
    CodecBench bench(widePage());
    bench.fillPage(0xC3);
    // Three FFh bytes stand before the first code, and the reader has to pass over them without
    // making a row of them.
    bench.writeFile("A.001", test::concat(Bytes{0xFF, 0xFF, 0xFF}, code.bytes()));
    ASSERT_TRUE(test::readWhole(bench, fax(), "A.001"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 216);
    EXPECT_EQ(bench.system().codec.fileWidth, 1728);
    // The row count is 4,000 although the data holds four rows before the return to control; where
    // the page ends is decided by the codes.
    EXPECT_EQ(bench.system().codec.fileRows, 4000);
    EXPECT_EQ(rowStart(bench, 0, 217), test::concat(Bytes(216, 0xFF), {0xC3}));
    // Bits 8 and 9 still belong to the 10 white pels, 10 to 14 are the black ones and 15 is white
    // again: 11000001, or C1h.
    EXPECT_EQ(rowStart(bench, 1, 3), (Bytes{0xFF, 0xC1, 0xFF}));
    EXPECT_EQ(bench.pageRow(1)[215], 0xFF);
    // 1,720 white pels are 215 whole bytes, so the 8 black ones are exactly the last byte of the
    // row.
    EXPECT_EQ(rowStart(bench, 2, 217),
              test::concat(test::concat(Bytes(215, 0xFF), {0x00}), {0xC3}));
    EXPECT_EQ(rowStart(bench, 3, 217), test::concat(Bytes(216, 0x00), {0xC3}));
    EXPECT_EQ(rowStart(bench, 4, 1), (Bytes{0xC3}));
}

TEST(FaxReader, ACodeThatMatchesNothingEndsThePage) {
    Bits code;
    // Eight zeros and a one: too few zeros for an EOL, and no code either.
    code << kWhiteLine << kEol << "0000000011111111";
    CodecBench bench(widePage());
    bench.fillPage(0xC3);
    bench.writeFile("B.001", code.bytes());
    ASSERT_TRUE(test::readWhole(bench, fax(), "B.001"));
    // The read reports success and keeps the row before the bad code; the row in which it stands
    // is not placed.
    EXPECT_EQ(rowStart(bench, 0, 1), (Bytes{0xFF}));
    EXPECT_EQ(rowStart(bench, 1, 1), (Bytes{0xC3}));
}

TEST(FaxRoundTrip, RowsOf1728PelsWithPaperRightOfTheRange) {
    struct Case {
        int left, top, width, height;
    };
    // Widths are in bytes. 216 is exactly a fax row, 77 is filled up with white, and 255 loses the
    // 39 bytes past the row's end.
    for (const Case& c : {Case{0, 0, 216, 40}, Case{3, 5, 77, 9}, Case{0, 0, 255, 2}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " height " << c.height);
        CodecBench bench(widePage());
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::mixedRow(256, static_cast<std::size_t>(r)));
        }
        std::vector<Bytes> before;
        // The rows are copied before the save, because the page itself is overwritten before the
        // file is read back.
        for (int r = 0; r < c.height; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, fax(), "RT.001",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        const Bytes file = bench.readFile("RT.001");
        // The last row's EOL and five more: the return to control.
        ASSERT_GE(file.size(), 10u);
        // An EOL has 12 bits, yet it appears here as the two bytes 00h 01h: four zero fill bits in
        // front make it end on a byte border. Ten bytes are five of them.
        EXPECT_EQ(Bytes(file.end() - 10, file.end()), (Bytes{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, fax(), "RT.001"));
        const std::size_t kept = std::min(c.width, 216);
        for (int r = 0; r < c.height; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            Bytes want(b.begin() + c.left, b.begin() + c.left + static_cast<std::ptrdiff_t>(kept));
            want.resize(216, 0xFF);
            want.push_back(0xC3);
            ASSERT_EQ(rowStart(bench, r, 217), want) << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(c.height)[0], 0xC3);
    }
}

// A header of 26 bytes with blanks in the places not set. The width and the row count must be
// exactly five characters long, since a replacement of another length would move the bytes behind
// it and change the size of the header.
Bytes pdaHeader(char coding, const char* width, const char* rows, char divisor, char last) {
    std::string h(26, ' ');
    h[0] = coding;
    h.replace(11, 5, width);
    h.replace(16, 5, rows);
    h[23] = divisor;
    h[25] = last;
    return Bytes(h.begin(), h.end());
}

TEST(PdaReader, UncompressedRowsAfterTheHeaderAndItsTail) {
    // 100 pels need 12.5 bytes, so a row takes 13. Unlike the coded rows these are plain bits, and
    // they reach the page unchanged.
    const Bytes rows = test::streamBytes(13 * 5);
    // 100 pels (13 bytes), 5 rows; byte 25 is no line feed: bytes up to the next one go.
    const Bytes file = test::concat(
        test::concat(pdaHeader('0', "00100", "00005", '1', 'x'), {'a', 'b', '\n'}), rows);
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.PDA", file);
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::Pda), "A.PDA"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 13);
    EXPECT_EQ(bench.system().codec.fileRows, 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(rowStart(bench, r, 14),
                  test::concat(Bytes(rows.begin() + 13 * r, rows.begin() + 13 * r + 13), {0xC3}));
    }
}

TEST(PdaReader, GeometryFromTheDigitsAndTheDivisor) {
    struct Case {
        const char* what;
        char coding;
        const char* width;
        const char* rows;
        char divisor;
        // No value means that the header has to be refused. The divisor applies to both
        // directions: 64 pels and 10 rows divided by 2 are 32 pels, or 4 bytes, and 5 rows.
        std::optional<std::pair<int, int>> geometry;  // bytes per row, rows
    };
    const Case cases[] = {
        {"divided by 2", '1', "00064", "00010", '2', std::pair{4, 5}},
        {"no rows: 3,300", '1', "01728", "00000", '1', std::pair{216, 3300}},
        {"divisor 0 counts as 1", '0', "00016", "00007", '0', std::pair{2, 7}},
        {"blanks in the digits", '0', "   16", "    7", '1', std::pair{2, 7}},
        {"no coding digit", '2', "00016", "00007", '1', std::nullopt},
        {"no width", '0', "00000", "00007", '1', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("G.PDA", test::concat(pdaHeader(c.coding, c.width, c.rows, c.divisor, '\n'),
                                              Bytes(64, 0)));
        ASSERT_TRUE(bench.open("G.PDA"));
        // The header alone is read, as the 64 bytes of data behind it are too few for rows such as
        // 3,300 of 216 bytes.
        const bool accepted = readFileHeader(bench.system(), formatEntry(FormatId::Pda));
        // The file is closed before the first assertion, which would leave the test at once when
        // it fails.
        closeFile(bench.system());
        ASSERT_EQ(accepted, c.geometry.has_value());
        if (!c.geometry) continue;
        EXPECT_EQ(bench.system().codec.fileRowBytes, c.geometry->first);
        EXPECT_EQ(bench.system().codec.fileRows, c.geometry->second);
    }
}

TEST(PdaReader, FaxCodedRows) {
    Bits code;
    // 32 pels a row: 8 white, 24 black; then 32 white.
    code << "10011"
         << "00000010111" << kEol << "00011011" << kEol;
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("F.PDA",
                    test::concat(pdaHeader('1', "00032", "00002", '1', '\n'), code.bytes()));
    ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::Pda), "F.PDA"));
    // The row count of the header ends this page: the data has two coded rows and no return to
    // control behind them.
    EXPECT_EQ(rowStart(bench, 0, 5), (Bytes{0xFF, 0x00, 0x00, 0x00, 0xC3}));
    EXPECT_EQ(rowStart(bench, 1, 5), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xC3}));
}

}  // namespace
}  // namespace talven
