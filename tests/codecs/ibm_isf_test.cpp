/*
 * Assembles files from a six-byte head, a chain of records and a picture behind the bytes FEh 92h,
 * and reads them into a page. A record is an id, a length byte and its data; 94h carries the
 * geometry and 95h tells whether the rows are plain or fax coded. The first two tests check the
 * placed rows for both codings. The last one changes one thing at a time in a file that would
 * otherwise be readable and expects a refusal.
 */
#include "codecs/ibm_isf.h"

#include <gtest/gtest.h>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/ccitt_g3.h"
#include "codecs/record_bytes.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::rowStart;

const FormatEntry& isf() {
    return formatEntry(FormatId::IbmIsf);
}

// The length has one byte, so the data may hold at most 255 bytes; a longer one would be stored
// modulo 256 and the chain of records would break.
Bytes isfRecord(std::uint8_t id, const Bytes& data) {
    Bytes r = {id, static_cast<std::uint8_t>(data.size())};
    return test::concat(r, data);
}

// Width and rows are big-endian at offsets 5 and 7 of the data. The bytes around them are filler
// with nonzero values, so a reader using a wrong offset gets a wrong size.
Bytes geometry(std::uint16_t width, std::uint16_t rows) {
    Bytes g = {1, 2, 3, 4, 5};
    test::putBe16(g, width);
    test::putBe16(g, rows);
    g.push_back(9);
    return isfRecord(0x94, g);
}

Bytes isfHead() {
    return {0x70, 0x04, 0xAA, 0xBB, 0xCC, 0xDD};
}

TEST(IbmIsfReader, UncompressedRowsAfterTheRecords) {
    const Bytes rows = test::streamBytes(3 * 4);
    Bytes file = test::concat(isfHead(), isfRecord(0x91, {1, 2, 3}));
    file = test::concat(file, geometry(20, 4));
    file = test::concat(file, isfRecord(0x96, {}));
    file = test::concat(file, isfRecord(0x95, {0}));
    // This is the longest record possible, and its data repeats the geometry id 94h. A reader that
    // looked for ids inside the data instead of skipping by length would go astray here.
    file = test::concat(file, isfRecord(0x97, Bytes(255, 0x94)));
    // Two bytes, 12h 34h, stand between the marker and the plain rows and must not reach the page.
    // In the fax test the code follows the marker directly.
    file = test::concat(test::concat(file, {0xFE, 0x92, 0x12, 0x34}), rows);
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.IMG", file);
    ASSERT_TRUE(test::readWhole(bench, isf(), "A.IMG"));
    // 20 pels round up to 3 bytes, so the pels past the width are kept.
    EXPECT_EQ(bench.system().codec.fileRowBytes, 3);
    EXPECT_EQ(bench.system().codec.fileRows, 4);
    EXPECT_EQ(bench.system().codec.fileWidth, 20);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rowStart(bench, r, 4),
                  test::concat(Bytes(rows.begin() + 3 * r, rows.begin() + 3 * r + 3), {0xC3}));
    }
    EXPECT_TRUE(looksLikeIbmIsf(file));
}

TEST(IbmIsfReader, FaxCodedRowsOnByteBoundaries) {
    // 30 pels a row: rows of 4 bytes, coded as TIFF stores them.
    const Bytes rows = {0xF0, 0x0F, 0xFF, 0xFC, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x55, 0xC3, 0x3C};
    coding::G3EncoderOptions options;
    options.widthPels = 30;
    coding::G3Encoder encoder(options);
    Bytes code;
    for (int r = 0; r < 3; ++r) {
        Bytes out(coding::G3Encoder::rowBound(30));
        const auto n =
            encoder.encodeRow(Bytes(rows.begin() + 4 * r, rows.begin() + 4 * r + 4), out);
        ASSERT_TRUE(n.has_value());
        // Each row's code is a whole number of bytes, so the rows can be joined without shifting
        // bits.
        code.insert(code.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    Bytes file = test::concat(test::concat(isfHead(), geometry(30, 3)), isfRecord(0x95, {1}));
    file = test::concat(test::concat(file, {0xFE, 0x92}), code);
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("F.IMG", file);
    ASSERT_TRUE(test::readWhole(bench, isf(), "F.IMG"));
    // The two pels past the width of each row stay as the code left them: black.
    const Bytes want[] = {
        {0xF0, 0x0F, 0xFF, 0xFC}, {0x00, 0x00, 0x00, 0x00}, {0xAA, 0x55, 0xC3, 0x3C}};
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rowStart(bench, r, 4), want[r]) << r;
    EXPECT_EQ(rowStart(bench, 3, 1), (Bytes{0xC3}));
}

TEST(IbmIsfReader, RecordsThatOverrunOrAreRefused) {
    // After the marker come two bytes to skip and one 3-byte row, which is just what geometry(20,
    // 1) asks for.
    const Bytes picture = {0xFE, 0x92, 0, 0, 1, 2, 3};
    // The eight data bytes reach offset 7, so the width 20 is complete but the row count has only
    // its first byte.
    Bytes shortGeometry = isfRecord(0x94, {1, 2, 3, 4, 5, 0, 20, 0});  // rows not in it
    Bytes overrun = test::concat(isfHead(), geometry(20, 1));
    test::append(overrun, {0x91, 200, 1, 2, 3});  // 200 bytes that the file does not have
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no 0470h",
         test::concat(test::concat(Bytes{0x70, 0x05, 0, 0, 0, 0}, geometry(20, 1)), picture)},
        {"a geometry record too short for its rows",
         test::concat(test::concat(isfHead(), shortGeometry), picture)},
        {"a record past the end of the file", overrun},
        {"record 92h",
         test::concat(test::concat(test::concat(isfHead(), geometry(20, 1)), isfRecord(0x92, {})),
                      picture)},
        {"record 93h",
         test::concat(test::concat(test::concat(isfHead(), geometry(20, 1)), isfRecord(0x93, {1})),
                      picture)},
        {"no geometry", test::concat(isfHead(), picture)},
        {"FEh without 92h",
         test::concat(test::concat(isfHead(), geometry(20, 1)), {0xFE, 0x93, 0, 0, 1, 2, 3})},
        {"no picture", test::concat(isfHead(), geometry(20, 1))},
        {"no width", test::concat(test::concat(isfHead(), geometry(0, 1)), picture)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("R.IMG", c.file);
        EXPECT_FALSE(test::readWhole(bench, isf(), "R.IMG"));
    }
}

}  // namespace
}  // namespace talven
