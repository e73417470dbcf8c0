/*
 * Checks the GEM image reader and writer. GemHeader builds the 16 header bytes, hand-written codes
 * follow where the data matters, and the page shows what became of them; the header tests stop
 * after readFileHeader and look at the geometry in the codec state. Files and page have opposite
 * senses, a set bit in the file being a clear bit on the page, so expected rows are the
 * complements of the coded bytes. The writer is tested both by its exact codes and by reading its
 * files back.
 */
#include "codecs/gem_img.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

// The null stands in the place of the body reader: this format is read without a body function of
// its own.
FormatEntry gem() {
    return test::entryWith(FormatId::GemImage, gemReadHeader, gemWriteHeader, nullptr,
                           gemWriteBody);
}

// The defaults describe a header that the reader accepts once a width and a line count are set;
// the tests change single fields from there.
struct GemHeader {
    std::uint8_t versionHigh = 0;
    std::uint8_t versionLow = 1;
    std::uint16_t headerWords = 8;
    std::uint16_t planes = 1;
    std::uint16_t patternLength = 2;
    std::uint16_t width = 0;
    std::uint16_t lines = 0;

    // Words are stored high byte first. The result has 16 bytes whatever headerWords says, so a
    // header that claims 9 words has its data directly behind the eighth.
    Bytes bytes() const {
        Bytes h(16, 0);
        auto word = [&](std::size_t at, std::uint16_t v) {
            h[at] = static_cast<std::uint8_t>(v >> 8);
            h[at + 1] = static_cast<std::uint8_t>(v);
        };
        h[0] = versionHigh;
        h[1] = versionLow;
        word(2, headerWords);
        word(4, planes);
        word(6, patternLength);
        word(8, 85);
        word(10, 85);
        word(12, width);
        word(14, lines);
        return h;
    }
};

TEST(GemReader, HeaderSetsTheGeometry) {
    struct Case {
        const char* what;
        std::uint16_t planes, width, lines;
        std::uint8_t colourPlanes;
        std::uint16_t rowBytes, rows;
        std::uint8_t planesInUse;
        std::uint16_t widthPels;  // of a row; 0 where a row holds more than one line
    };
    const Case cases[] = {
        {"one plane of 640 x 480", 1, 640, 480, 1, 80, 480, 1, 640},
        {"a width in part of a byte", 1, 203, 5, 1, 26, 5, 1, 203},
        {"the widest line", 1, 65535, 2, 1, 8192, 2, 1, 65535},
        {"four planes side by side", 4, 640, 350, 1, 320, 350, 1, 0},
        {"four planes as page rows", 4, 203, 350, 4, 26, 1400, 4, 203},
        {"one plane with colour planes in use", 1, 640, 10, 4, 80, 10, 1, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        System& s = bench.system();
        // This setting decides how several planes are laid out. Four planes of 640 pels make one
        // row of 4 × 80 = 320 bytes when it is 1; when it is 4, each plane gets a page row of its
        // own, and 350 lines become 1,400 rows.
        s.settings.setColourPlanes(c.colourPlanes);
        // A value that the expected palette does not use shows which registers the header reader
        // has written.
        s.codec.palette.fill(0x11);
        GemHeader h;
        h.planes = c.planes;
        h.width = c.width;
        h.lines = c.lines;
        bench.writeFile("A.IMG", h.bytes());
        ASSERT_TRUE(bench.open("A.IMG"));
        ASSERT_TRUE(readFileHeader(s, gem()));
        EXPECT_EQ(s.codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(s.codec.fileRows, c.rows);
        EXPECT_EQ(s.codec.fileWidth, c.widthPels);
        EXPECT_EQ(s.display.planesInUse, c.planesInUse);
        // With several planes in use the first 16 registers get a pattern of four values, repeated
        // four times. The 17th keeps the 11h from above.
        if (c.planesInUse > 1) {
            EXPECT_EQ(Bytes(s.codec.palette.begin(), s.codec.palette.end()),
                      (Bytes{0x00, 0x07, 0x38, 0x3F, 0x00, 0x07, 0x38, 0x3F, 0x00, 0x07, 0x38, 0x3F,
                             0x00, 0x07, 0x38, 0x3F, 0x11}));
        } else {
            EXPECT_EQ(s.codec.palette[0], 0x11) << "the palette stays";
        }
    }
}

TEST(GemReader, RefusesHeadersItCannotRead) {
    // Starts from a picture of 64 by 10 pels and applies the change, so that a refusal can be put
    // down to the fields that the case names.
    auto with = [](auto change) {
        GemHeader h;
        h.width = 64;
        h.lines = 10;
        change(h);
        return h;
    };
    struct Case {
        const char* what;
        GemHeader header;
        std::uint8_t colourPlanes;
        std::size_t fileBytes;
    };
    const Case cases[] = {
        {"version 2", with([](GemHeader& h) { h.versionLow = 2; }), 1, 16},
        {"version 257", with([](GemHeader& h) { h.versionHigh = 1; }), 1, 16},
        {"a header of 256 words", with([](GemHeader& h) { h.headerWords = 256; }), 1, 16},
        {"no width", with([](GemHeader& h) { h.width = 0; }), 1, 16},
        {"no planes", with([](GemHeader& h) { h.planes = 0; }), 1, 16},
        {"planes side by side wider than the decoder's output", with([](GemHeader& h) {
             // The colour plane setting is 1 here, so the planes stand side by side: 4 × 8,192 =
             // 32,768 bytes in a row.
             h.planes = 4;
             h.width = 65535;
         }),
         1, 16},
        {"more page rows than 16 bits count", with([](GemHeader& h) {
             // 4 × 20,000 lines would be 80,000 page rows, more than the 65,535 that 16 bits can
             // hold.
             h.planes = 4;
             h.lines = 20000;
         }),
         4, 16},
        {"more planes than the display counts", with([](GemHeader& h) { h.planes = 300; }), 4, 16},
        {"a file shorter than the header", with([](GemHeader&) {}), 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.system().settings.setColourPlanes(c.colourPlanes);
        const Bytes h = c.header.bytes();
        bench.writeFile("BAD.IMG",
                        Bytes(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(c.fileBytes)));
        ASSERT_TRUE(bench.open("BAD.IMG"));
        EXPECT_FALSE(readFileHeader(bench.system(), gem()));
    }
}

TEST(GemReader, DecodesEveryKindOfCodeIntoThePagesSense) {
    struct Case {
        const char* what;
        std::uint16_t headerWords;
        std::uint16_t patternLength;
        Bytes data;
        std::vector<Bytes> rows;  // the first four bytes of each page row, then one untouched
    };
    // The lines are 4 bytes long. 80h n is followed by n literal bytes, 00h n by a pattern to
    // repeat n times, and 00h 00h FFh n makes the line behind it stand n times. Other bytes are
    // solid runs: the top bit is the colour, the rest the length, so 82h 02h gives FFh FFh 00h 00h
    // in the file's sense and the complement on the page.
    const Case cases[] = {
        {"replication, bit string, word pattern, solid runs",
         8,
         2,
         {0x00, 0x00, 0xFF, 0x04, 0x80, 0x04, 0x11, 0x22, 0x33, 0x44,  // four times
          0x00, 0x02, 0xA5, 0x5A,                                      // the word twice
          0x82, 0x02},                                                 // ones, zeros
         {{0xEE, 0xDD, 0xCC, 0xBB},
          {0xEE, 0xDD, 0xCC, 0xBB},
          {0xEE, 0xDD, 0xCC, 0xBB},
          {0xEE, 0xDD, 0xCC, 0xBB},
          {0x5A, 0xA5, 0x5A, 0xA5},
          {0x00, 0x00, 0xFF, 0xFF}}},
        {"replication counts 0 and 1 place the line once",
         8,
         2,
         {0x00, 0x00, 0xFF, 0x00, 0x80, 0x04, 0x01, 0x02, 0x03, 0x04,  //
          0x00, 0x00, 0xFF, 0x01, 0x80, 0x04, 0x05, 0x06, 0x07, 0x08},
         {{0xFE, 0xFD, 0xFC, 0xFB}, {0xFA, 0xF9, 0xF8, 0xF7}}},
        {"pattern length 1: byte patterns", 8, 1, {0x00, 0x04, 0xA5}, {{0x5A, 0x5A, 0x5A, 0x5A}}},
        {"pattern length 3: byte patterns", 8, 3, {0x00, 0x04, 0xC3}, {{0x3C, 0x3C, 0x3C, 0x3C}}},
        {"a header length of 9 words: data from byte 16",
         9,
         2,
         {0x80, 0x04, 0x01, 0x02, 0x03, 0x04},
         {{0xFE, 0xFD, 0xFC, 0xFB}}},
        {"a run past the line's end goes on in the next line",
         8,
         2,
         {0x86, 0x80, 0x02, 0x0F, 0xF0},
         {{0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0xF0, 0x0F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        GemHeader h;
        h.headerWords = c.headerWords;
        h.patternLength = c.patternLength;
        h.width = 32;
        h.lines = 100;  // more than the data holds: the read ends with it
        bench.writeFile("D.IMG", concat(h.bytes(), c.data));
        ASSERT_TRUE(test::readWhole(bench, gem(), "D.IMG"));
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            // The fifth byte lies right of the 32-pel line and has to keep the fill.
            EXPECT_EQ(rowStart(bench, static_cast<int>(r), 5), concat(c.rows[r], {0xC3}))
                << "row " << r;
        }
        // The row below the last decoded one is untouched, although the header promises 100 lines.
        EXPECT_EQ(rowStart(bench, static_cast<int>(c.rows.size()), 4), Bytes(4, 0xC3));
    }
}

// A scanner's blank page bottom: one white line of a 300 dpi width standing a hundred times.
// Every copy reaches the page, not only those that fit one call's output.
TEST(GemReader, AHundredCopiesOfAWideLineAllArrive) {
    test::TestSystemOptions options;
    // A line of 300 bytes would not fit on the default page row of 128.
    options.rowBytes = 512;
    CodecBench bench(options);
    bench.fillPage(0x5A);
    GemHeader h;
    h.width = 2400;  // 300 bytes a line
    h.lines = 100;
    // 64h is the count of 100. One coded line of 300 bytes thus grows to 30,000 bytes of output,
    // all of them zero in the file's sense and FFh on the page.
    const Bytes data = {0x00, 0x00, 0xFF, 0x64, 0x7F, 0x7F, 0x2E};  // 127 + 127 + 46 zero bytes
    bench.writeFile("BLANK.IMG", concat(h.bytes(), data));
    ASSERT_TRUE(test::readWhole(bench, gem(), "BLANK.IMG"));
    for (int r = 0; r < 100; ++r) {
        const Bytes row = bench.pageRow(r);
        ASSERT_TRUE(std::all_of(row.begin(), row.begin() + 300, [](auto b) { return b == 0xFF; }))
            << "row " << r;
    }
}

TEST(GemReader, ReplicatesLinesWiderThanTheOutputArea) {
    CodecBench bench;
    bench.fillPage(0xC3);
    GemHeader h;
    // The page row holds far less than such a line, so the tests look at its first bytes; the
    // decoder still has to count all 8,192 to find where the next line begins.
    h.width = 65535;  // 8192 bytes a line: 255 copies are far more than one call's output
    h.lines = 300;
    Bytes data = {0x00, 0x00, 0xFF, 0xFF, 0x80, 0x02, 0x12, 0x34};
    // 2 literal bytes, 64 × 127 = 8,128 zeros and the 62 of the code 3Eh add up to 8,192, so the
    // line ends exactly there and the code after it opens a new one.
    for (int i = 0; i < 64; ++i) data.push_back(0x7F);  // zero bytes to the line's end
    data.push_back(0x3E);
    data.push_back(0x80 | 0x41);  // the next line: 65 bytes of ones, then nothing
    bench.writeFile("V.IMG", concat(h.bytes(), data));
    ASSERT_TRUE(test::readWhole(bench, gem(), "V.IMG"));
    for (int r = 0; r < 255; ++r) {
        ASSERT_EQ(rowStart(bench, r, 3), (Bytes{0xED, 0xCB, 0xFF})) << "row " << r;
    }
    // 65 bytes of a line of 8,192 are not a whole line, and nothing of it may reach the page.
    EXPECT_EQ(rowStart(bench, 255, 3), Bytes(3, 0xC3)) << "the last line ended inside";
}

// Fills the page with rows that give an encoder different things to find: mixed bytes, solid runs
// of 0 to 10 bytes and a word repeated 0 to 12 times.
void fillTestPage(CodecBench& bench) {
    for (int r = 0; r < bench.page().pageRows; ++r) {
        Bytes row = test::streamBytes(128, static_cast<std::size_t>(r) * 613);
        // Solid runs of both kinds and repeated words of several lengths.
        const auto at = static_cast<std::size_t>(r % 40);
        // The run ends at byte 49 at the latest (39 + 10), before the words that start at byte 60,
        // so neither overwrites the other.
        std::fill_n(row.begin() + at, r % 11, r % 2 == 0 ? 0x00 : 0xFF);
        for (std::size_t i = 0; i < static_cast<std::size_t>(r % 13); ++i) {
            row[60 + 2 * i] = 0x3C;
            row[61 + 2 * i] = 0x81;
        }
        bench.setPageRow(r, row);
    }
}

TEST(GemRoundTrip, OddWidthsComeBackExactly) {
    struct Case {
        int left, top, width, height;
    };
    // Left edge and width are in bytes. The third range reaches the last byte of the page row, 1 +
    // 127 = 128.
    for (const Case& c :
         {Case{0, 0, 1, 1}, Case{3, 250, 37, 53}, Case{1, 2, 127, 600}, Case{90, 7, 5, 30}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " height " << c.height);
        CodecBench bench;
        fillTestPage(bench);
        std::vector<Bytes> before;
        for (int r = 0; r < c.height; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, gem(), "RT.IMG",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        const Bytes f = bench.readFile("RT.IMG");
        ASSERT_GE(f.size(), 16u);
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 12), (Bytes{0, 1, 0, 8, 0, 1, 0, 2, 0, 85, 0, 85}));
        // The header counts pels, not bytes: a range of 37 bytes is stored as a width of 296.
        EXPECT_EQ(f[12] << 8 | f[13], 8 * c.width);
        EXPECT_EQ(f[14] << 8 | f[15], c.height);

        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, gem(), "RT.IMG"));
        for (int r = 0; r < c.height; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            // One byte more than the range is compared, so that a line written too wide is noticed
            // as well.
            ASSERT_EQ(rowStart(bench, r, static_cast<std::size_t>(c.width) + 1),
                      concat(Bytes(b.begin() + c.left, b.begin() + c.left + c.width), {0xC3}))
                << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(c.height)[0], 0xC3);
    }
}

TEST(GemWriter, CodesRowsInTheFilesSense) {
    struct Case {
        const char* what;
        Bytes row;
        Bytes codes;
    };
    // Six times ABh CDh, then three bytes that do not repeat. In the file's sense the word is 54h
    // 32h, and the rest is EEh DDh CCh behind 80h 03h.
    Bytes patterned;
    for (int i = 0; i < 6; ++i) patterned.insert(patterned.end(), {0xAB, 0xCD});
    patterned.insert(patterned.end(), {0x11, 0x22, 0x33});
    const Case cases[] = {
        {"80 white bytes: one solid run of zeros", Bytes(80, 0xFF), {0x50}},
        {"80 black bytes: one solid run of ones", Bytes(80, 0x00), {0xD0}},
        {"a word six times, then a bit string",
         patterned,
         {0x00, 0x06, 0x54, 0x32, 0x80, 0x03, 0xEE, 0xDD, 0xCC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        Bytes row = c.row;
        // The bytes right of the range differ from those in it. A run counted beyond the range's
        // edge would change the codes expected here.
        row.resize(128, 0x99);
        bench.setPageRow(0, row);
        ASSERT_TRUE(test::saveRange(bench, gem(), "W.IMG",
                                    test::rangeOf(0, 0, static_cast<int>(c.row.size()), 1)));
        const Bytes f = bench.readFile("W.IMG");
        // The codes begin directly behind the 16 header bytes and end the file: nothing is added
        // after the last line.
        EXPECT_EQ(Bytes(f.begin() + 16, f.end()), c.codes);
    }
}

TEST(GemWriter, StoresThePlanesInUse) {
    CodecBench bench;
    bench.system().display.planesInUse = 4;
    ASSERT_TRUE(test::saveRange(bench, gem(), "P.IMG", test::rangeOf(0, 0, 10, 8)));
    const Bytes f = bench.readFile("P.IMG");
    ASSERT_GE(f.size(), 16u);
    EXPECT_EQ(f[4] << 8 | f[5], 4);
    // The line count is not divided by the number of planes: 8 rows saved with four planes in use
    // are 8 lines, not 2.
    EXPECT_EQ(f[14] << 8 | f[15], 8) << "every page row is a line";
}

}  // namespace
}  // namespace talven
