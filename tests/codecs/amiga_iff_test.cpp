/*
 * Tests the ILBM reader on files built byte by byte in memory. The helpers nest as the format
 * does: a chunk wraps data, the header is one such chunk, and a FORM wraps them all. A test writes
 * the result to the bench's drive C, reads it through the registry entry, then looks at the codec
 * state or the page rows. Several tests fill the page with a known byte first, so that a row the
 * reader left alone can be told from one it wrote.
 */
#include "codecs/amiga_iff.h"

#include <gtest/gtest.h>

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

const FormatEntry& ilbm() {
    return formatEntry(FormatId::AmigaIff);
}

// IFF stores its lengths high byte first, so 20 becomes 00 00 00 14 whatever the host's byte
// order.
Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A chunk with its pad byte; `length` stands in the chunk header (a lie if it differs).
Bytes chunk(const std::string& id, const Bytes& data, std::optional<std::uint32_t> length = {}) {
    Bytes c(id.begin(), id.end());
    c = concat(c, be32(length.value_or(static_cast<std::uint32_t>(data.size()))));
    c = concat(c, data);
    // The pad follows the real data size, not the claimed length, and is not counted in the
    // header: three bytes of ANNO take 8 + 3 + 1 = 12 bytes with a length of 3.
    if (data.size() % 2 != 0) c.push_back(0);
    return c;
}

// The defaults describe a plain picture of one uncompressed plane without a mask, so a case names
// just the fields it is about.
struct Bmhd {
    std::uint16_t width = 16;
    std::uint16_t height = 2;
    std::uint8_t planes = 1;
    std::uint8_t masking = 0;
    std::uint8_t compression = 0;
};

// Width and height are big-endian words at 0 and 2, and bytes 14 and 15 are the pel aspect, 10:11.
// Bytes not set here stay zero.
Bytes bmhd(const Bmhd& b) {
    Bytes d(20, 0);
    d[0] = static_cast<std::uint8_t>(b.width >> 8);
    d[1] = static_cast<std::uint8_t>(b.width);
    d[2] = static_cast<std::uint8_t>(b.height >> 8);
    d[3] = static_cast<std::uint8_t>(b.height);
    d[8] = b.planes;
    d[9] = b.masking;
    d[10] = b.compression;
    d[14] = 10;
    d[15] = 11;
    return chunk("BMHD", d);
}

Bytes form(const Bytes& chunks) {
    const std::string head = "FORM";
    Bytes f(head.begin(), head.end());
    // The FORM length counts the four type letters and the chunks, but not the eight bytes of the
    // FORM header itself.
    f = concat(f, be32(static_cast<std::uint32_t>(chunks.size() + 4)));
    for (char c : std::string("ILBM")) f.push_back(static_cast<std::uint8_t>(c));
    return concat(f, chunks);
}

// Chunks in `before` land between BMHD and BODY, so the reader meets them ahead of the picture
// data.
Bytes file(const Bmhd& b, const Bytes& body, const Bytes& before = {}) {
    return form(concat(concat(bmhd(b), before), chunk("BODY", body)));
}

// Two colours as red, green and blue bytes, colour 0 first. Which of the two is brighter decides
// whether a lone plane is inverted.
const Bytes kBlackWhite = {0, 0, 0, 255, 255, 255};
const Bytes kWhiteBlack = {255, 255, 255, 0, 0, 0};

TEST(IlbmReader, HeaderGivesTheGeometryOrTheHeaderError) {
    struct Case {
        const char* what;
        Bytes file;
        std::uint8_t colourPlanes;
        bool accepted;
        std::uint16_t rowBytes, rows, width;
        std::uint8_t planesInUse;
    };
    Bmhd odd{.width = 17, .height = 5};
    Bmhd four{.width = 40, .height = 3, .planes = 4};
    // Offsets in the built file: FORM at 0, its length at 4, ILBM at 8, BMHD at 12 and that
    // chunk's length at 16 to 19, so byte 19 is the low byte of the 20.
    Bytes lyingBmhd = file(odd, Bytes(30));
    lyingBmhd[19] = 22;  // a BMHD that is not 20 bytes long
    Bytes notForm = file(odd, Bytes(30));
    notForm[0] = 'L';
    Bytes otherType = file(odd, Bytes(30));
    otherType[8] = 'P';
    // With four colour planes each plane row counts as a file row: 3 lines x 4 planes = 12. The
    // length 0xFFFFFFFF is odd, and rounding it up to even in 32 bits would wrap to 0. As that
    // ANNO holds no data, a reader that wrapped would land right on BODY and accept the file.
    const Case cases[] = {
        {"17 pels: 3 bytes a row", file(odd, Bytes(30)), 1, true, 3, 5, 17, 1},
        {"four planes, one colour plane: the first plane", file(four, Bytes(60)), 1, true, 5, 3, 40,
         1},
        {"four planes, four colour planes: a row each", file(four, Bytes(60)), 4, true, 5, 12, 40,
         4},
        {"CRNG and an odd-length chunk before BODY",
         file(odd, Bytes(30), concat(chunk("CRNG", Bytes(8, 1)), chunk("ANNO", {'a', 'b', 'c'}))),
         1, true, 3, 5, 17, 1},
        {"not FORM", notForm, 1, false, 0, 0, 0, 1},
        {"FORM of another type", otherType, 1, false, 0, 0, 0, 1},
        {"BMHD of 22 bytes", lyingBmhd, 1, false, 0, 0, 0, 1},
        {"no width", file(Bmhd{.width = 0}, Bytes(4)), 1, false, 0, 0, 0, 1},
        {"no planes", file(Bmhd{.planes = 0}, Bytes(4)), 1, false, 0, 0, 0, 1},
        {"unknown compression", file(Bmhd{.compression = 2}, Bytes(4)), 1, false, 0, 0, 0, 1},
        {"no BODY", form(concat(bmhd(odd), chunk("CMAP", kBlackWhite))), 1, false, 0, 0, 0, 1},
        {"a chunk length past the file's end",
         form(concat(concat(bmhd(odd), chunk("CMAP", kBlackWhite, 0x7FFFFFF0)),
                     chunk("BODY", Bytes(30)))),
         1, false, 0, 0, 0, 1},
        {"a chunk length past 4 GB",
         form(concat(concat(bmhd(odd), chunk("ANNO", {}, 0xFFFFFFFF)), chunk("BODY", Bytes(30)))),
         1, false, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        System& s = bench.system();
        s.settings.setColourPlanes(c.colourPlanes);
        // Preset to 1, so that the 4 expected in the colour plane case can come only from the
        // header reader.
        s.display.planesInUse = 1;
        bench.writeFile("A.IFF", c.file);
        ASSERT_TRUE(bench.open("A.IFF"));
        EXPECT_EQ(readFileHeader(s, ilbm()), c.accepted);
        closeFile(s);
        if (!c.accepted) continue;
        EXPECT_EQ(s.codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(s.codec.fileRows, c.rows);
        EXPECT_EQ(s.codec.fileWidth, c.width);
        EXPECT_EQ(s.display.planesInUse, c.planesInUse);
    }
}

TEST(IlbmReader, UncompressedRowsDropTheirPaddingAndTheMaskPlane) {
    // 17 pels: each plane row is 4 bytes in the file (two 16-pel words), 3 on the page; a mask
    // row follows each line.
    CodecBench bench;
    // The fill must survive in byte 3 of each row, where copied padding would land, and in row 2,
    // where a mask row taken for picture data would push a further row.
    bench.fillPage(0xC3);
    const Bytes body = {0x11, 0x12, 0x80, 0x00, 0xEE, 0xEE, 0xEE, 0xEE,
                        0x21, 0x22, 0x00, 0x00, 0xDD, 0xDD, 0xDD, 0xDD};
    bench.writeFile("M.IFF", file(Bmhd{.width = 17, .height = 2, .masking = 1}, body));
    ASSERT_TRUE(test::readWhole(bench, ilbm(), "M.IFF"));
    EXPECT_EQ(rowStart(bench, 0, 4), (Bytes{0x11, 0x12, 0x80, 0xC3}));
    EXPECT_EQ(rowStart(bench, 1, 4), (Bytes{0x21, 0x22, 0x00, 0xC3}));
    EXPECT_EQ(bench.pageRow(2)[0], 0xC3);
}

TEST(IlbmReader, ByteRun1RunsCrossPlaneRowsAndLines) {
    // Two planes of 2-byte rows. A repeat of 3 bytes ends plane 0 of line 0 and starts plane 1;
    // a literal of 3 bytes ends line 0 and starts line 1; a no-operation flag (0x80) sits
    // between them.
    const Bytes body = {0x00, 0xA1, 0xFE, 0xB2, 0x80, 0x02, 0xC3, 0xD4, 0xE5, 0xFE, 0x0F};
    struct Case {
        std::uint8_t colourPlanes;
        std::vector<Bytes> rows;
    };
    const Case cases[] = {
        {1, {{0xA1, 0xB2}, {0xC3, 0xD4}}},
        {4, {{0xA1, 0xB2}, {0xB2, 0xB2}, {0xC3, 0xD4}, {0xE5, 0x0F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.colourPlanes} << " colour planes");
        CodecBench bench;
        bench.system().settings.setColourPlanes(c.colourPlanes);
        bench.fillPage(0x5A);
        bench.writeFile("R.IFF",
                        file(Bmhd{.width = 16, .height = 2, .planes = 2, .compression = 1}, body));
        ASSERT_TRUE(test::readWhole(bench, ilbm(), "R.IFF"));
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(rowStart(bench, static_cast<int>(r), 3), concat(c.rows[r], {0x5A}))
                << "row " << r;
        }
        // The body unpacks to 10 bytes and the picture takes 8; the surplus 0F 0F of the last
        // repeat must not reach the next page row.
        EXPECT_EQ(bench.pageRow(static_cast<int>(c.rows.size()))[0], 0x5A);
    }
}

TEST(IlbmReader, ALonePlaneIsInvertedWhenColourZeroIsTheBrighter) {
    struct Case {
        const char* what;
        Bytes before;
        std::uint8_t colourPlanes;
        std::uint8_t first;
        bool paletteLoaded;
    };
    // Inverting turns 0x3C into 0xC3. It depends on the file having one plane, not on the colour
    // plane setting, and no palette is loaded even when that setting is 4. A map of one colour
    // gives nothing to compare, so the plane stays as it is.
    const Case cases[] = {
        {"black, white", chunk("CMAP", kBlackWhite), 1, 0x3C, false},
        {"white, black", chunk("CMAP", kWhiteBlack), 1, 0xC3, false},
        {"white, black, shown with colour planes", chunk("CMAP", kWhiteBlack), 4, 0xC3, false},
        {"no colour map", {}, 1, 0x3C, false},
        {"a one-colour map", chunk("CMAP", {255, 255, 255}), 1, 0x3C, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.system().settings.setColourPlanes(c.colourPlanes);
        // Plane rows are whole 16-pel words, so 8 pels still take two bytes and the 0x00 is
        // padding.
        bench.writeFile("P.IFF", file(Bmhd{.width = 8, .height = 1}, {0x3C, 0x00}, c.before));
        ASSERT_TRUE(test::readWhole(bench, ilbm(), "P.IFF"));
        EXPECT_EQ(bench.pageRow(0)[0], c.first);
        EXPECT_EQ(bench.system().codec.paletteLoaded, c.paletteLoaded);
    }
}

TEST(IlbmReader, ColourPlanesLoadTheColourMapIntoThePaletteRegisters) {
    CodecBench bench;
    System& s = bench.system();
    s.settings.setColourPlanes(4);
    // Two planes give four colour numbers, so the map holds four colours of three bytes.
    const Bytes cmap = {0, 0, 0, 255, 255, 255, 0x55, 0, 0xAA, 0, 0xFF, 0};
    bench.writeFile("C.IFF", file(Bmhd{.width = 8, .height = 1, .planes = 2},
                                  {0xF0, 0x00, 0x0F, 0x00}, chunk("CMAP", cmap)));
    ASSERT_TRUE(test::readWhole(bench, ilbm(), "C.IFF"));
    ASSERT_TRUE(s.codec.paletteLoaded);
    // Each channel is cut to two bits (0x55 is 1, 0xAA is 2, 0xFF is 3) and placed as EGA palette
    // bits: level 2 sets bit 0, 1 or 2 for blue, green or red, and level 1 sets bit 3, 4 or 5. So
    // red 1 with blue 2 is 0x20 + 0x01 = 0x21.
    EXPECT_EQ(s.codec.palette[0], 0x00);
    EXPECT_EQ(s.codec.palette[1], 0x3F);
    EXPECT_EQ(s.codec.palette[2], 0x21);  // red level 1, blue level 2
    EXPECT_EQ(s.codec.palette[3], 0x12);  // green level 3
    // Registers past the end of the map keep their start-up colours.
    EXPECT_EQ(s.codec.palette[4], kStartPalette[4]);
    // Colour planes are colour numbers: never inverted.
    EXPECT_EQ(rowStart(bench, 0, 1), Bytes{0xF0});
    EXPECT_EQ(rowStart(bench, 1, 1), Bytes{0x0F});
}

TEST(IlbmReader, ABodyThatEndsEarlyLeavesAPartialPicture) {
    const Bmhd three{.width = 16, .height = 3, .planes = 2};
    const Bytes lines = test::streamBytes(12);  // three lines of two 2-byte plane rows
    struct Case {
        const char* what;
        Bytes file;
        std::uint8_t colourPlanes;
        int rowsPlaced;
    };
    const Case cases[] = {
        // Line 1 lacks its last byte: its first plane row is whole.
        {"the file ends in line 1, colour planes",
         file(three, Bytes(lines.begin(), lines.end() - 5)), 4, 3},
        {"the file ends in line 1, first plane", file(three, Bytes(lines.begin(), lines.end() - 5)),
         1, 2},
        {"BODY claims more than the file has",
         form(concat(bmhd(three), chunk("BODY", Bytes(lines.begin(), lines.begin() + 8), 4000))), 1,
         2},
        // The bytes after BODY's end are another chunk, not picture data.
        {"BODY ends before the picture does",
         form(concat(concat(bmhd(three), chunk("BODY", Bytes(lines.begin(), lines.begin() + 4))),
                     chunk("ANNO", Bytes(lines.begin() + 4, lines.end())))),
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.system().settings.setColourPlanes(c.colourPlanes);
        bench.fillPage(0x77);
        bench.writeFile("E.IFF", c.file);
        // True means just that the header was accepted; readWhole does not pass on how the body
        // ended, so the page rows have to show it.
        ASSERT_TRUE(test::readWhole(bench, ilbm(), "E.IFF"));
        // Page row r starts at byte 2r of the stream when each plane row has its own page row, and
        // at 4r when the second plane of each line is skipped: row 1 is at 2 or at 4.
        const bool perPlane = c.colourPlanes != 1;
        for (int r = 0; r < c.rowsPlaced; ++r) {
            const std::size_t at =
                perPlane ? 2 * static_cast<std::size_t>(r) : 4 * static_cast<std::size_t>(r);
            EXPECT_EQ(rowStart(bench, r, 2),
                      Bytes(lines.begin() + static_cast<std::ptrdiff_t>(at),
                            lines.begin() + static_cast<std::ptrdiff_t>(at) + 2))
                << "row " << r;
        }
        // A plane row that came only in part is not placed, so the row after the last whole one
        // still has the fill.
        EXPECT_EQ(rowStart(bench, c.rowsPlaced, 2), (Bytes{0x77, 0x77}));
    }
}

TEST(IlbmReader, SignatureIsFormOfTypeIlbm) {
    const Bytes f = file(Bmhd{}, Bytes(4));
    EXPECT_TRUE(looksLikeIlbm(f));
    // The type letters end at byte 12, so 11 bytes are too few to decide on.
    EXPECT_FALSE(looksLikeIlbm(std::span(f).first(11)));
    // "PBM " is also a FORM type, so the outer FORM alone must not be enough.
    Bytes pbm = f;
    pbm[8] = 'P';
    pbm[9] = 'B';
    pbm[10] = 'M';
    pbm[11] = ' ';
    EXPECT_FALSE(looksLikeIlbm(pbm));
}

}  // namespace
}  // namespace talven
