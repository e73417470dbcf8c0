/*
 * Tests two header-plus-rows formats by saving page ranges, reading them back and checking exact
 * header bytes. Both store little-endian words, and their writers put out plain rows without
 * padding. The second format can also be read with fax-coded rows, which the tests make with the
 * G3 encoder and wrap in length-prefixed, byte-swapped blocks. Reading tests fill the page with
 * C3h first where they check which bytes were placed.
 */
#include "codecs/img_family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/ccitt_g3.h"
#include "codecs/contract/uncompressed.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

// No body reader is given, and the round trips below show that the plain rows are still placed.
// The other entry needs its own body reader because its rows may be fax coded.
FormatEntry efs() {
    return test::entryWith(FormatId::Efs, efsReadHeader, efsWriteHeader, nullptr,
                           writeUncompressed);
}
FormatEntry wips() {
    return test::entryWith(FormatId::Wips, wipsReadHeader, wipsWriteHeader, wipsReadBody,
                           writeUncompressed);
}

void word(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t wordAt(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Offset 14 holds the width in pels, cut to 16 bits: for 24577 bytes a row, 8 * 24577 = 196616 is
// stored as 8. The refusal of that case therefore has to come from the row bytes at offset 8.
Bytes wipsHeader(std::uint16_t rows, std::uint16_t rowBytes, std::uint16_t compression) {
    Bytes h(512, 0);
    word(h, 0, 0xFFFF);
    word(h, 6, rows);
    word(h, 8, rowBytes);
    word(h, 10, compression);
    word(h, 14, static_cast<std::uint16_t>(8 * rowBytes));
    std::fill(h.begin() + 20, h.end(), 0xEE);  // filler the reader ignores
    return h;
}

void fillTestPage(CodecBench& bench) {
    for (int r = 0; r < bench.page().pageRows; ++r) {
        bench.setPageRow(r, test::streamBytes(128, static_cast<std::size_t>(r) * 389));
    }
}

// Saves the range, reads the file back into the page filled with C3h and compares.
void expectRoundTrip(const FormatEntry& entry, int left, int top, int width, int height) {
    SCOPED_TRACE(testing::Message() << "width " << width << " height " << height);
    CodecBench bench;
    fillTestPage(bench);
    // The expected rows are taken from the page itself, so they must be copied before it is
    // refilled with C3h.
    std::vector<Bytes> before;
    for (int r = 0; r < height; ++r) before.push_back(bench.pageRow(top + r));
    ASSERT_TRUE(test::saveRange(bench, entry, "RT.IMG", test::rangeOf(left, top, width, height)));
    // The body is exactly width times height bytes, for example 37 * 53 = 1961, so any padding or
    // packing would fail here.
    EXPECT_EQ(bench.readFile("RT.IMG").size(),
              entry.headerSize + static_cast<std::size_t>(width * height));
    bench.fillPage(0xC3);
    ASSERT_TRUE(test::readWhole(bench, entry, "RT.IMG"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, width);
    EXPECT_EQ(bench.system().codec.fileRows, height);
    for (int r = 0; r < height; ++r) {
        const Bytes& b = before[static_cast<std::size_t>(r)];
        // Whatever column the range was saved from, it comes back at column 0. The extra byte must
        // still be C3h, which limits width to 127 on rows of 128 bytes.
        ASSERT_EQ(rowStart(bench, r, static_cast<std::size_t>(width) + 1),
                  concat(Bytes(b.begin() + left, b.begin() + left + width), {0xC3}))
            << "row " << r;
    }
    EXPECT_EQ(bench.pageRow(height)[0], 0xC3);
}

TEST(EfsRoundTrip, OddWidthsComeBackExactly) {
    expectRoundTrip(efs(), 0, 0, 1, 1);
    expectRoundTrip(efs(), 3, 250, 37, 53);
    expectRoundTrip(efs(), 1, 0, 127, 700);
}

TEST(EfsWriter, HeaderHoldsTheTextAndTheGeometry) {
    CodecBench bench;
    ASSERT_TRUE(test::saveRange(bench, efs(), "H.IMG", test::rangeOf(2, 3, 37, 23)));
    const Bytes f = bench.readFile("H.IMG");
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 30), "FILE GENERATED FROM TALVEN    ");
    // The words start behind the 30 bytes of text: 23 rows, 8 * 37 = 296 pels, 37 bytes a row. The
    // range's corner (2, 3) does not appear in them.
    const std::uint16_t fields[] = {23, 296, 37, 1, 0, 23, 0};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(wordAt(f, 30 + 2 * i), fields[i]) << "word " << i;
}

TEST(EfsReader, TakesTheGeometryWhateverTheText) {
    CodecBench bench;
    bench.fillPage(0xC3);
    // The words behind offset 36 are left as letters too, so the reader may not depend on them.
    Bytes h(44, 'x');
    word(h, 30, 3);   // rows
    word(h, 32, 20);  // width in pels, not used
    // 20 pels would need 3 bytes, so a reader that went by the width would place different rows.
    // Three rows of 2 bytes use six of the eight data bytes.
    word(h, 34, 2);   // bytes per row
    bench.writeFile("E.IMG", concat(h, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(test::readWhole(bench, efs(), "E.IMG"));
    EXPECT_EQ(rowStart(bench, 0, 3), (Bytes{1, 2, 0xC3}));
    EXPECT_EQ(rowStart(bench, 2, 3), (Bytes{5, 6, 0xC3}));
    EXPECT_EQ(rowStart(bench, 3, 3), Bytes(3, 0xC3)) << "surplus data is dropped";
}

TEST(WipsRoundTrip, OddWidthsComeBackExactly) {
    expectRoundTrip(wips(), 0, 0, 1, 1);
    expectRoundTrip(wips(), 5, 200, 41, 77);
}

TEST(WipsWriter, HeaderHoldsTheGeometryAndZeros) {
    CodecBench bench;
    ASSERT_TRUE(test::saveRange(bench, wips(), "H.IMG", test::rangeOf(0, 0, 37, 23)));
    const Bytes f = bench.readFile("H.IMG");
    ASSERT_GE(f.size(), 512u);
    // The compression word at offset 10 stays 0, which marks the plain rows that writeUncompressed
    // puts out.
    Bytes want(512, 0);
    word(want, 0, 0xFFFF);
    word(want, 6, 23);
    word(want, 8, 37);
    word(want, 14, 296);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 512), want);
}

TEST(WipsReader, RefusesHeadersItCannotRead) {
    Bytes unsigned_ = wipsHeader(10, 10, 0);
    word(unsigned_, 0, 0xFFFE);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"no FFFFh signature", unsigned_},
        {"fax rows of no bytes", wipsHeader(10, 0, 1)},
        {"fax rows wider than the decoder's output", wipsHeader(10, 24577, 1)},
        {"a file shorter than the header", Bytes(511, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("BAD.IMG", c.file);
        ASSERT_TRUE(bench.open("BAD.IMG"));
        // Only the header is read, so a failure in the body cannot pass for a refused header.
        EXPECT_FALSE(readFileHeader(bench.system(), wips()));
    }
}

// Rows of 5 bytes (40 pels) with runs of several lengths of both colours.
std::vector<Bytes> faxRows(int count) {
    std::vector<Bytes> rows;
    for (int r = 0; r < count; ++r) {
        Bytes row(5);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The shift binds tighter than the exclusive or, and the cast keeps the low byte. Row
            // 0 becomes F0 C3 96 69 3C: F0h combined with 00h, 33h, 66h, 99h and CCh.
            row[i] = static_cast<std::uint8_t>(0xF0 >> (r % 5) ^ (i * 0x33 + r * 0x11));
        }
        rows.push_back(row);
    }
    return rows;
}

Bytes faxCode(const std::vector<Bytes>& rows) {
    coding::G3EncoderOptions options;
    options.widthPels = 40;
    coding::G3Encoder encoder(options);
    Bytes code;
    // One buffer serves all the rows, so the used part of it must be copied out before the next
    // row is encoded.
    Bytes out(coding::G3Encoder::rowBound(40));
    for (const Bytes& row : rows) {
        const auto n = encoder.encodeRow(row, out);
        EXPECT_TRUE(n.has_value());
        code.insert(code.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    return code;
}

// A block as WIPS stores it: the length word counting itself, then the bytes with each word's
// two bytes swapped.
Bytes block(Bytes bytes, std::uint16_t length) {
    // An odd last byte has no partner and stays in place, and the length word is not swapped. The
    // bytes 1, 2, 3 with length 5 give 05 00 02 01 03.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    Bytes b(2);
    word(b, 0, length);
    return concat(b, bytes);
}
// States the true length, including the two bytes of the length word; the other overload lets a
// test claim more than it stores.
Bytes block(const Bytes& bytes) {
    return block(bytes, static_cast<std::uint16_t>(bytes.size() + 2));
}

TEST(WipsReader, DecodesFaxBlocks) {
    const std::vector<Bytes> rows = faxRows(12);
    const Bytes code = faxCode(rows);
    // Both parts of the split at 14 need bytes, and the iterators below must stay inside the code.
    ASSERT_GT(code.size(), 20u);
    // Split at an even place inside a row: the row goes on in the next block.
    const std::size_t split = 14;
    // An even length keeps the byte pairs of the first block complete. The block is stored with
    // length 14 + 2 = 16.
    const Bytes first(code.begin(), code.begin() + split);
    const Bytes second(code.begin() + split, code.end());

    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("F.IMG", concat(concat(wipsHeader(12, 5, 1), block(first)), block(second)));
    ASSERT_TRUE(test::readWhole(bench, wips(), "F.IMG"));
    for (int r = 0; r < 12; ++r) {
        EXPECT_EQ(rowStart(bench, r, 6), concat(rows[static_cast<std::size_t>(r)], {0xC3}))
            << "row " << r;
    }
    EXPECT_EQ(bench.pageRow(12)[0], 0xC3);
}

TEST(WipsReader, ShortBlockEndsTheReadAfterWhatArrived) {
    const std::vector<Bytes> rows = faxRows(12);
    const Bytes code = faxCode(rows);
    // Rows 0 to 5 only: the block claims all twelve rows' bytes.
    const Bytes head = faxCode(std::vector<Bytes>(rows.begin(), rows.begin() + 6));
    CodecBench bench;
    bench.fillPage(0xC3);
    // The file ends before the claimed length is reached. The read still succeeds, and the rows
    // after the sixth keep their C3h.
    bench.writeFile("S.IMG", concat(wipsHeader(12, 5, 1),
                                    block(head, static_cast<std::uint16_t>(code.size() + 2))));
    ASSERT_TRUE(test::readWhole(bench, wips(), "S.IMG"));
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(rowStart(bench, r, 5), rows[static_cast<std::size_t>(r)]) << "row " << r;
    }
    EXPECT_EQ(rowStart(bench, 6, 5), Bytes(5, 0xC3));
}

}  // namespace
}  // namespace talven
