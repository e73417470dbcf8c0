/*
 * Tests the PCX reader, writer and palette conversion. Reader tests build a header with PcxHeader,
 * some with packed data behind it, and check the geometry, colours or page rows that result;
 * writer tests set page rows and window corners, save with writeFileBody and inspect the file's
 * bytes. roundTrip() joins the two. Order matters: settings and window corners are set before the
 * codec call that uses them, and a written file is closed before it is read back.
 */
#include "codecs/pcx.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/codec_bench.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "files/format_registry.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

// Holds the header fields that the tests vary, and bytes() lays them out as the first 128 bytes of
// a file. The defaults give the expected manufacturer byte and one plane of one-bit pels, so a
// test sets just the fields it is about.
struct PcxHeader {
    std::uint8_t manufacturer = 10;
    std::uint8_t bitsPerPel = 1;
    std::uint16_t xmin = 0;
    std::uint16_t ymin = 0;
    std::uint16_t xmax = 0;
    std::uint16_t ymax = 0;
    std::uint8_t planes = 1;
    std::uint16_t bytesPerLine = 0;
    std::array<std::uint8_t, 48> palette{};

    Bytes bytes() const {
        Bytes h(128, 0);
        h[0] = manufacturer;
        h[1] = 5;
        h[2] = 1;
        h[3] = bitsPerPel;
        // Stores a word low byte first.
        auto word = [&](std::size_t at, std::uint16_t v) {
            h[at] = static_cast<std::uint8_t>(v);
            h[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
        word(4, xmin);
        word(6, ymin);
        word(8, xmax);
        word(10, ymax);
        // Sixteen entries of three bytes, red, green and blue, take up bytes 16 to 63.
        std::copy(palette.begin(), palette.end(), h.begin() + 16);
        h[65] = planes;
        word(66, bytesPerLine);
        return h;
    }
};

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the entry from the format registry instead of assembling one, so the registered handlers
// are the ones tested.
const FormatEntry& pcx() {
    return formatEntry(kPcxEntry);
}

// Reads C:\NAME into the whole page as READ does.
bool readPcx(CodecBench& bench, const std::string& name) {
    System& s = bench.system();
    if (!bench.open(name)) return false;
    // The window has to be in place before the body is read, because it says where on the page the
    // rows go.
    setWholePageWindow(s);
    const bool accepted = readFileHeader(s, pcx());
    if (accepted) readFileBody(s, pcx());
    // Reached after a refusal too, so the file is closed on both paths.
    closeFile(s);
    return accepted;
}

// Runs the header handler alone on a file of `h`, with `colourPlanes` set; false when refused.
bool readHeaderOnly(CodecBench& bench, const PcxHeader& h, std::uint8_t colourPlanes) {
    System& s = bench.system();
    // Has to be set before the header is read: it decides whether four planes become one wide row
    // or four page rows.
    s.settings.setColourPlanes(colourPlanes);
    bench.writeFile("A.PCX", h.bytes());
    return bench.open("A.PCX") && readFileHeader(s, pcx());
}

TEST(PcxReader, HeaderSetsTheGeometry) {
    struct Case {
        const char* what;
        std::uint8_t bitsPerPel;
        std::uint8_t planes;
        std::uint16_t bytesPerLine;
        std::uint16_t ymin;
        std::uint16_t ymax;
        std::uint8_t colourPlanes;
        std::uint16_t rowBytes;
        std::uint16_t rows;
        std::uint8_t planesInUse;
    };
    // Rows are ymax - ymin + 1 in 16 bits, so 3 - 5 + 1 wraps to 65535. With one colour plane set,
    // four planes lie side by side, 4 * 80 = 320 bytes; with four set they become rows of their
    // own, 350 * 4 = 1400. Plane counts of 0 and 200 are taken as one plane, even with four colour
    // planes set.
    const Case cases[] = {
        {"one plane of 640 x 480", 1, 1, 80, 0, 479, 1, 80, 480, 1},
        {"Ymin counts", 1, 1, 80, 10, 19, 1, 80, 10, 1},
        {"four planes side by side", 1, 4, 80, 0, 349, 1, 320, 350, 1},
        {"four planes as page rows", 1, 4, 80, 0, 349, 4, 80, 1400, 4},
        {"eight bits per pel widen the row", 8, 1, 10, 0, 0, 1, 80, 1, 1},
        {"no plane count", 1, 0, 80, 0, 9, 4, 80, 10, 1},
        {"an impossible plane count", 1, 200, 80, 0, 9, 4, 80, 10, 1},
        {"Ymax below Ymin wraps", 1, 1, 80, 5, 3, 1, 80, 65535, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        System& s = bench.system();
        PcxHeader h;
        h.bitsPerPel = c.bitsPerPel;
        h.planes = c.planes;
        h.bytesPerLine = c.bytesPerLine;
        h.ymin = c.ymin;
        h.ymax = c.ymax;
        ASSERT_TRUE(readHeaderOnly(bench, h, c.colourPlanes));
        EXPECT_EQ(s.codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(s.codec.fileRows, c.rows);
        EXPECT_EQ(s.display.planesInUse, c.planesInUse);
        EXPECT_TRUE(static_cast<bool>(s.codec.rowDecoder));
    }
}

TEST(PcxReader, HeaderGivesThePelWidthWhereARowIsOneLineOfOneBitPels) {
    struct Case {
        const char* what;
        std::uint8_t bitsPerPel, planes, colourPlanes;
        std::uint16_t xmin, xmax, bytesPerLine;
        std::uint16_t widthPels;  // 0: none (the row's bytes make the width)
    };
    // The width is xmax - xmin + 1 where that fits in the line: 76 - 0 + 1 = 77 of 80 pels, 139 -
    // 100 + 1 = 40 of 48. With xmax 80 it would be 81 in a line of 80, so the result is 0.
    const Case cases[] = {
        {"77 pels in 10 bytes", 1, 1, 1, 0, 76, 10, 77},
        {"Xmin counts", 1, 1, 1, 100, 139, 6, 40},
        {"planes as page rows", 1, 4, 4, 0, 76, 10, 77},
        {"planes side by side", 1, 4, 1, 0, 76, 10, 0},
        {"eight bits per pel", 8, 1, 1, 0, 9, 10, 0},
        {"Xmax below Xmin", 1, 1, 1, 9, 3, 10, 0},
        {"wider than its rows", 1, 1, 1, 0, 80, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        PcxHeader h;
        h.bitsPerPel = c.bitsPerPel;
        h.planes = c.planes;
        h.xmin = c.xmin;
        h.xmax = c.xmax;
        h.bytesPerLine = c.bytesPerLine;
        h.ymax = 3;
        ASSERT_TRUE(readHeaderOnly(bench, h, c.colourPlanes));
        EXPECT_EQ(bench.system().codec.fileWidth, c.widthPels);
    }
}

TEST(PcxReader, RefusesHeadersThatAreNotPcx) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Bytes good = PcxHeader{}.bytes();
    Bytes wrongMaker = good;
    wrongMaker[0] = 11;
    // The 127-byte file has the right manufacturer byte, so it is refused for its length alone.
    const Case cases[] = {
        {"another manufacturer byte", wrongMaker},
        {"a file shorter than the header", Bytes(good.begin(), good.begin() + 127)},
        {"an empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("BAD.PCX", c.file);
        // Opening succeeds even for the empty file; the refusal has to come from the header
        // handler.
        ASSERT_TRUE(bench.open("BAD.PCX"));
        EXPECT_FALSE(readFileHeader(bench.system(), pcx()));
    }
}

TEST(PcxReader, ColourPlanesLoadTheFilePalette) {
    CodecBench bench;
    System& s = bench.system();
    s.settings.setColourPlanes(4);
    PcxHeader h;
    h.planes = 4;
    h.bytesPerLine = 2;
    // Entry 0 levels 0/1/2 (red 0x00, green 0x40, blue 0x80); entry 1 all at level 3; entry 2
    // red at level 2 only.
    h.palette = {0x00, 0x40, 0x80, 0xFF, 0xC0, 0xFF, 0xBF, 0x3F, 0x00};
    bench.writeFile("C.PCX", h.bytes());
    ASSERT_TRUE(bench.open("C.PCX"));
    // The file's sixteen colours fill entries 0 to 15, so a value put here beforehand has to
    // survive the load.
    s.codec.palette[16] = 0x2A;
    ASSERT_TRUE(readFileHeader(s, pcx()));
    // Green at level 1 sets bit 0x10 and blue at level 2 sets bit 0x01. Level 3 sets both bits of
    // a colour, which for all three colours gives 0x3F.
    EXPECT_EQ(s.codec.palette[0], 0x10 | 0x01);
    EXPECT_EQ(s.codec.palette[1], 0x3F);
    EXPECT_EQ(s.codec.palette[2], 0x04);
    EXPECT_EQ(s.codec.palette[3], 0x00);
    EXPECT_EQ(s.codec.palette[16], 0x2A);  // the border keeps its value
}

TEST(PcxReader, RunsCrossRowEndsAndCountZeroWritesNothing) {
    CodecBench bench;
    bench.fillPage(0xA5);
    PcxHeader h;
    h.bytesPerLine = 3;
    // Four rows of three bytes, which the 12 unpacked bytes fill exactly. In the data below, the
    // value C0 needs the count C1 in front, since a byte from C0 up is itself taken for a count.
    h.ymax = 3;
    // Row 0: AA AA AA, row 1: AA AA 01 (a run of five), then C0 77 writes nothing, row 2:
    // 02 C1 C0 03, row 3: 04 05 06.
    const Bytes data = {0xC5, 0xAA, 0x01, 0xC0, 0x77, 0x02, 0xC1, 0xC0, 0x03, 0x04, 0x05, 0x06};
    bench.writeFile("R.PCX", concat(h.bytes(), data));
    ASSERT_TRUE(readPcx(bench, "R.PCX"));
    const Bytes want[] = {{0xAA, 0xAA, 0xAA, 0xA5},
                          {0xAA, 0xAA, 0x01, 0xA5},
                          {0x02, 0xC0, 0x03, 0xA5},
                          {0x04, 0x05, 0x06, 0xA5},
                          {0xA5, 0xA5, 0xA5, 0xA5}};
    // Goes one row past the picture, where the fill value must remain.
    for (int r = 0; r < 5; ++r) {
        const Bytes row = bench.pageRow(r);
        EXPECT_EQ(Bytes(row.begin(), row.begin() + 4), want[r]) << "row " << r;
    }
}

TEST(PcxReader, DataEndingEarlyStopsTheRead) {
    CodecBench bench;
    bench.fillPage(0xA5);
    PcxHeader h;
    h.bytesPerLine = 4;
    // Claims 100 rows, so the read has to stop at the end of the data and not at the row count.
    h.ymax = 99;
    // Two rows and a half, the last packet a count byte without its value.
    const Bytes data = {0x01, 0x02, 0x03, 0x04, 0xC4, 0x09, 0x0A, 0x0B, 0xC3};
    bench.writeFile("T.PCX", concat(h.bytes(), data));
    // Running out of data is not a refusal: the header was accepted, so the result is true and the
    // rows unpacked so far stay.
    ASSERT_TRUE(readPcx(bench, "T.PCX"));
    EXPECT_EQ(bench.pageRow(1)[3], 0x09);
    const Bytes row2 = bench.pageRow(2);
    // The half row is placed as far as it goes. The count C3 without its value adds nothing, so
    // the third byte keeps the fill.
    EXPECT_EQ(Bytes(row2.begin(), row2.begin() + 3), (Bytes{0x0A, 0x0B, 0xA5}));
    EXPECT_EQ(bench.pageRow(3)[0], 0xA5);
}

// Saves the range, erases the page, reads the file back into the whole page and compares.
void roundTrip(int left, int width, int top, int height, std::uint32_t seed) {
    SCOPED_TRACE(testing::Message() << "width " << width << " height " << height);
    CodecBench bench;
    System& s = bench.system();
    for (int r = 0; r < bench.page().pageRows; ++r) {
        Bytes row = test::streamBytes(128, static_cast<std::size_t>(r) * 977 + seed);
        // Runs of every length, so the coder's run rules all show up.
        for (int i = 0; i < (r % 90); ++i) row[static_cast<std::size_t>((r + i) % 128)] = 0x3F;
        bench.setPageRow(r, row);
    }
    std::vector<Bytes> before;
    for (int r = 0; r < height; ++r) before.push_back(bench.pageRow(top + r));

    ASSERT_TRUE(bench.create("RT.PCX"));
    // The end corners are exclusive: left + width and top + height lie just past the range.
    setWindowCorners(
        s.codec.window,
        {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(top),
         static_cast<std::int16_t>(left + width), 0, static_cast<std::int16_t>(top + height)});
    // There is no separate call for the header: writeFileBody alone leaves the 128 header bytes
    // checked below in the file.
    ASSERT_TRUE(writeFileBody(s, pcx()));
    closeFile(s);

    const Bytes file = bench.readFile("RT.PCX");
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[66] | file[67] << 8, width);
    // The range is made of whole bytes, so the last pel is 8 * width - 1, which is 295 for 37
    // bytes.
    EXPECT_EQ(file[8] | file[9] << 8, 8 * width - 1);
    EXPECT_EQ(file[10] | file[11] << 8, height - 1);

    // Erasing leaves zeros, which the check of the byte after a row relies on.
    bench.page().erasePage();
    ASSERT_TRUE(readPcx(bench, "RT.PCX"));
    EXPECT_EQ(s.codec.fileRows, height);
    for (int r = 0; r < height; ++r) {
        const Bytes row = bench.pageRow(r);
        const Bytes& want = before[static_cast<std::size_t>(r)];
        // The picture comes back at the page's left edge, so it is compared with the original row
        // from left on.
        ASSERT_TRUE(std::equal(row.begin(), row.begin() + width, want.begin() + left))
            << "row " << r;
        ASSERT_EQ(row[static_cast<std::size_t>(width)], 0) << "row " << r;
    }
}

TEST(PcxRoundTrip, OddWidthsComeBackExactly) {
    roundTrip(0, 1, 0, 1, 1);
    roundTrip(3, 37, 250, 53, 2);  // across a band end
    roundTrip(0, 127, 0, 700, 3);
    roundTrip(100, 27, 5, 300, 4);
}

TEST(PcxWriter, HeaderCarriesTheTemplateThePlanesAndThePalette) {
    CodecBench bench;
    System& s = bench.system();
    // Shows up twice in the file, as the plane byte and as the divisor of the row count in Ymax.
    s.display.planesInUse = 4;
    s.codec.palette[1] = 0x3F;  // every bit: white
    s.codec.palette[2] = 0x24;  // red primary and secondary
    ASSERT_TRUE(bench.create("H.PCX"));
    setWindowCorners(s.codec.window, {0, 0, 0, 100, 0, 10});
    ASSERT_TRUE(writeFileBody(s, pcx()));
    closeFile(s);
    const Bytes f = bench.readFile("H.PCX");
    ASSERT_GE(f.size(), 128u);
    // Xmax 799, Ymax 10 rows ÷ 4 planes − 1 = 1, 640 × 200 dpi.
    const Bytes fixed = {10, 2, 1, 1, 0, 0, 0, 0, 0x1F, 0x03, 0x01, 0x00, 0x80, 0x02, 0xC8, 0x00};
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 16), fixed);
    // Register 0 gives black, 0x3F gives FF FF FF, and 0x24, both red bits, gives AA 00 00.
    EXPECT_EQ(Bytes(f.begin() + 16, f.begin() + 25),
              (Bytes{0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xAA, 0x00, 0x00}));
    EXPECT_EQ(f[64], 0);
    EXPECT_EQ(f[65], 4);
    EXPECT_EQ(f[66] | f[67] << 8, 100);
    EXPECT_EQ(f[68] | f[69] << 8, 0);
    EXPECT_EQ(f[70], 0xDD);
    EXPECT_EQ(f[71], 0x03);
    EXPECT_TRUE(
        std::all_of(f.begin() + 72, f.begin() + 128, [](std::uint8_t b) { return b == 0; }));
}

TEST(PcxWriter, CodesEachRowOnItsOwn) {
    CodecBench bench;
    System& s = bench.system();
    Bytes row1(128, 0x00);
    row1[0] = 0x80;
    row1[1] = 0x20;
    bench.setPageRow(0, Bytes(128, 0));
    bench.setPageRow(1, row1);
    ASSERT_TRUE(bench.create("W.PCX"));
    setWindowCorners(s.codec.window, {0, 0, 0, 100, 0, 2});
    ASSERT_TRUE(writeFileBody(s, pcx()));
    closeFile(s);
    const Bytes f = bench.readFile("W.PCX");
    const Bytes body(f.begin() + 128, f.end());
    // A count byte is 0xC0 plus the length: 0xE5 is 37 and 0xE3 is 35, so row 1 ends with 63 + 35
    // = 98 zeros. The single 0x80 gets a count of one, C1, while the single 0x20 stands bare.
    EXPECT_EQ(body, (Bytes{0xFF, 0x00, 0xE5, 0x00,                       // 63 + 37 zeros
                           0xC1, 0x80, 0x20, 0xFF, 0x00, 0xE3, 0x00}));  // 0x80, 0x20, 98 zeros
}

TEST(PcxPalette, ConvertsBetweenFileColoursAndRegisters) {
    struct Case {
        std::uint8_t value;
        std::array<std::uint8_t, 3> colour;
    };
    // Register values and what the writer makes of them.
    const Case written[] = {
        {0x00, {0x00, 0x00, 0x00}}, {0x01, {0x00, 0x00, 0x55}}, {0x07, {0x55, 0x55, 0x55}},
        {0x14, {0x55, 0x00, 0x00}}, {0x3F, {0xFF, 0xFF, 0xFF}}, {0x38, {0x00, 0x00, 0x00}},
        {0x2D, {0xAA, 0x00, 0xAA}},
    };
    // A colour's primary bit (1 blue, 2 green, 4 red) gives 0x55, and together with its secondary
    // bit (8, 0x10, 0x20) 0xAA; a secondary bit alone gives 0. So 0x14 is red 0x55 without any
    // green, and 0x2D is red and blue 0xAA. With all six bits set the colours are 0xFF, not 0xAA.
    for (const Case& c : written) {
        SCOPED_TRACE(testing::Message() << "register " << int{c.value});
        EXPECT_EQ(pcxColourFromRegister(c.value), c.colour);
    }
    // In this direction the top two bits of a byte are its level: 1 sets the secondary bit, 2 the
    // primary and 3 both. The two functions are not inverses: register 0x14 is written as 55 00
    // 00, which reads back as 0x20.
    EXPECT_EQ(pcxRegisterFromColour(0x00, 0x00, 0x00), 0x00);
    EXPECT_EQ(pcxRegisterFromColour(0x55, 0x00, 0x00), 0x20);
    EXPECT_EQ(pcxRegisterFromColour(0x00, 0xAA, 0x00), 0x02);
    EXPECT_EQ(pcxRegisterFromColour(0x00, 0x00, 0xFF), 0x09);
    EXPECT_EQ(pcxRegisterFromColour(0xFF, 0xFF, 0xFF), 0x3F);
    // The highest bytes of levels 0, 1 and 2: red adds nothing, green 0x10 and blue 0x01.
    EXPECT_EQ(pcxRegisterFromColour(0x3F, 0x7F, 0xBF), 0x11);
}

}  // namespace
}  // namespace talven
