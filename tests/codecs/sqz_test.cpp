/*
 * Tests for SQZ pictures and fonts, run against a bench with files and a page. Both kinds begin
 * with a 10-byte opening block whose length field covers what comes next: the stored path in a
 * picture, the font image in a font. In a picture an 11-byte block with the geometry follows, then
 * LZW codes packed from the low bit up. Writer tests take saved files apart at these offsets,
 * reader tests assemble files from the same pieces, and the round trip joins both. Header tests
 * open the file first and then call the header reader alone.
 */
#include "codecs/sqz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/coding_test_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

// Wraps the functions under test in a format entry, so that the bench helpers can run them like
// any other format.
FormatEntry sqz() {
    return test::entryWith(FormatId::Sqz, sqzReadHeader, sqzWriteHeader, sqzReadBody, sqzWriteBody);
}
// Fonts have no writing functions here, so this entry serves reading alone.
FormatEntry sqzFont() {
    return test::entryWith(FormatId::SqzFont, sqzFontReadHeader, nullptr, sqzFontReadBody, nullptr);
}

// Reads a number stored low byte first by starting at its highest byte: 0F 00 gives 15. The result
// has room for up to 4 bytes, and the caller makes sure they exist.
std::uint32_t le(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes; i-- > 0;) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The kind is 0x10 for a picture and 0x20 for a font. Version 0x0201 is stored as 01 02.
Bytes opening(std::uint8_t kind, std::uint16_t version, std::uint16_t length) {
    return {'Q',
            'Z',
            'T',
            static_cast<std::uint8_t>(version),
            static_cast<std::uint8_t>(version >> 8),
            kind,
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8),
            0,
            0};
}

// The mark 0x12, a 4-byte length, a zero word, then bytes per row and rows. The length stays 0
// here, and the reader still takes pictures built this way.
Bytes pictureBlock(std::uint16_t rowBytes, std::uint16_t rows) {
    return {0x12,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(rowBytes),
            static_cast<std::uint8_t>(rowBytes >> 8),
            static_cast<std::uint8_t>(rows),
            static_cast<std::uint8_t>(rows >> 8)};
}

TEST(SqzWriter, EqualBytesCodeAsEverLongerStrings) {
    CodecBench bench;
    for (int r = 0; r < 10; ++r) bench.setPageRow(r, Bytes(128, 0x41));
    ASSERT_TRUE(test::saveRange(bench, sqz(), "E.SQZ", test::rangeOf(0, 0, 3, 10)));
    const Bytes f = bench.readFile("E.SQZ");
    const std::string name = "C:\\E.SQZ";
    // Makes sure that both blocks are complete and some data follows before the offsets below are
    // used.
    ASSERT_GT(f.size(), 10 + name.size() + 11);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 10),
              opening(0x10, 0x0100, static_cast<std::uint16_t>(name.size())));
    EXPECT_EQ(
        std::string(f.begin() + 10, f.begin() + 10 + static_cast<std::ptrdiff_t>(name.size())),
        name);
    const std::size_t block = 10 + name.size();
    const Bytes data(f.begin() + static_cast<std::ptrdiff_t>(block + 11), f.end());
    EXPECT_EQ(f[block], 0x12);
    // The length counts what comes after its own field: 6 bytes for the zero word and the
    // geometry, then the codes.
    EXPECT_EQ(le(f, block + 1, 4), 6 + data.size()) << "the length filled in afterwards";
    EXPECT_EQ(le(f, block + 5, 2), 0u);
    EXPECT_EQ(le(f, block + 7, 2), 3u);
    EXPECT_EQ(le(f, block + 9, 2), 10u);

    // 30 bytes: A, AA, AAA, ... seven strings make 28, and AA again.
    const std::vector<unsigned> want = {256, 0x41, 258, 259, 260, 261, 262, 263, 258, 257};
    // Code 256 clears the table and 257 ends the data, so 258 is the first free code. It stands
    // for AA and is sent right after the first A, before a decoder has finished that entry, which
    // decoders must handle as a special case. The strings also run across the 3-byte rows, as the
    // data is one stream.
    coding::test::LsbCodeReader codes(data);
    std::vector<unsigned> got;
    // Stops at the expected number of codes, so padding bits are not taken for another code.
    for (unsigned code = 0; got.size() < want.size() && codes.get(9, code);) got.push_back(code);
    EXPECT_EQ(got, want);
    // Ten codes of 9 bits are 90 bits, which take 12 bytes.
    EXPECT_EQ(data.size(), (9 * want.size() + 7) / 8) << "the last byte padded, nothing after";
}

TEST(SqzWriter, StoresTheFullPathItWasSavedUnder) {
    CodecBench bench;
    // The directory has to exist before the save can create a file in it.
    std::filesystem::create_directory(bench.hostPath("PICS"));
    ASSERT_TRUE(test::saveRange(bench, sqz(), "PICS\\NEW.SQZ", test::rangeOf(0, 0, 2, 2)));
    const Bytes f = bench.readFile("PICS/NEW.SQZ");
    // More than 25 bytes, so the mark at index 25 can be read as well.
    ASSERT_GT(f.size(), 10u + 15);
    EXPECT_EQ(le(f, 6, 2), 15u);
    EXPECT_EQ(std::string(f.begin() + 10, f.begin() + 25), "C:\\PICS\\NEW.SQZ");
    // The picture block begins directly behind the 15 characters of the path, with no terminating
    // zero between them.
    EXPECT_EQ(f[25], 0x12);
}

TEST(SqzRoundTrip, PicturesComeBackThroughClearsAndWindows) {
    struct Case {
        int left, top, width, height;
        unsigned alphabet;  // few byte values make long strings, many fill the table fast
    };
    // The sizes run from a single byte to 127 * 767 = 97,409 bytes. Two of them, this one and 117
    // * 600 = 70,200, are more than a 16-bit count can hold.
    for (const Case& c : {Case{0, 0, 1, 1, 256}, Case{5, 250, 37, 53, 3}, Case{1, 0, 117, 600, 256},
                          Case{0, 0, 127, 767, 2}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " height " << c.height);
        CodecBench bench;
        System& s = bench.system();
        for (int r = 0; r < bench.page().pageRows; ++r) {
            // The row number is the seed, so each row can be produced again when a failure is
            // looked into.
            bench.setPageRow(
                r, coding::test::randomBytes(128, static_cast<std::uint32_t>(r), c.alphabet));
        }
        // The originals have to be copied before the page is refilled for the read.
        std::vector<Bytes> before;
        for (int r = 0; r < c.height; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, sqz(), "RT.SQZ",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, sqz(), "RT.SQZ"));
        // SQZ stores its width in bytes, so it comes back without rounding.
        EXPECT_EQ(s.codec.fileRowBytes, c.width);
        EXPECT_EQ(s.codec.fileRows, c.height);
        for (int r = 0; r < c.height; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            ASSERT_EQ(rowStart(bench, r, static_cast<std::size_t>(c.width)),
                      Bytes(b.begin() + c.left, b.begin() + c.left + c.width))
                << "row " << r;
            // At 127 bytes the picture takes the full width that a whole-page read places, so the
            // byte after it is not checked.
            if (c.width < 127) {
                ASSERT_EQ(bench.pageRow(r)[static_cast<std::size_t>(c.width)], 0xC3);
            }
        }
        if (c.height < 767) {
            EXPECT_EQ(bench.pageRow(c.height)[0], 0xC3);
        }
    }
}

TEST(SqzReader, TakesVersionsUpTo0201ComparedWithSign) {
    struct Case {
        std::uint16_t version;
        bool accepted;
    };
    // As a signed 16-bit number 0x8000 is -32768, which lies below 0x0201 and is accepted. An
    // unsigned comparison would refuse it.
    for (const Case& c : {Case{0x0100, true}, Case{0x0201, true}, Case{0x0202, false},
                          Case{0x0300, false}, Case{0x8000, true}}) {
        SCOPED_TRACE(testing::Message() << "version " << std::hex << c.version);
        CodecBench bench;
        // A length of 0 means no stored path, so the picture block starts at byte 10. No codes are
        // needed because the body is not read.
        bench.writeFile("V.SQZ", concat(opening(0x10, c.version, 0), pictureBlock(4, 2)));
        ASSERT_TRUE(bench.open("V.SQZ"));
        EXPECT_EQ(readFileHeader(bench.system(), sqz()), c.accepted);
    }
}

TEST(SqzReader, RefusesFilesThatAreNoSqzPicture) {
    const Bytes name(40, 'n');
    Bytes otherSignature = concat(opening(0x10, 0x0100, 0), pictureBlock(4, 2));
    otherSignature[2] = 'X';
    Bytes otherMark = concat(opening(0x10, 0x0100, 0), pictureBlock(4, 2));
    // Index 10 is the block's first byte, as this file stores no path.
    otherMark[10] = 0x13;
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each file breaks one thing. The cut block consists of 10 bytes of 0x12, so its mark is right
    // and just its length is wrong; the cut name has 40 of the 41 bytes announced.
    const Case cases[] = {
        {"another signature", otherSignature},
        {"a font", concat(opening(0x20, 0x0100, 0), pictureBlock(4, 2))},
        {"a name cut short", concat(opening(0x10, 0x0100, 41), name)},
        {"a picture block cut short",
         concat(concat(opening(0x10, 0x0100, 40), name), Bytes(10, 0x12))},
        {"another picture block mark", otherMark},
        {"shorter than the opening block", Bytes(9, 'Q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("BAD.SQZ", c.file);
        ASSERT_TRUE(bench.open("BAD.SQZ"));
        EXPECT_FALSE(readFileHeader(bench.system(), sqz()));
    }
}

TEST(SqzReader, DataEndingWithoutAnEndCodeKeepsWhatCame) {
    // 256, then 01, 02, 03 as single codes, and no end code.
    coding::test::LsbCodeWriter codes;
    // Four codes of 9 bits are 36 bits; what is left of the fifth byte is too short for another
    // code.
    for (unsigned code : {256u, 1u, 2u, 3u}) codes.put(code, 9);
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("T.SQZ",
                    concat(concat(opening(0x10, 0x0100, 0), pictureBlock(2, 5)), codes.bytes()));
    ASSERT_TRUE(test::readWhole(bench, sqz(), "T.SQZ"));
    EXPECT_EQ(rowStart(bench, 0, 3), (Bytes{1, 2, 0xC3}));
    // The third byte opens row 1, which stays incomplete. It must still reach the page, and the
    // byte after it keeps its old value.
    EXPECT_EQ(rowStart(bench, 1, 3), (Bytes{3, 0xC3, 0xC3}));
}

// A font slot image of 8-row glyphs whose rows are distinct.
Bytes fontImage(std::uint8_t height) {
    // One height byte, then 256 glyphs of that many bytes: 2,049 bytes for height 8 and 3,585 for
    // height 14.
    Bytes image(1 + 256u * height);
    image[0] = height;
    // Because 37 is odd, 256 bytes in a row are all different, so a glyph taken from a shifted
    // position does not match.
    for (std::size_t i = 1; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37);
    return image;
}

TEST(SqzFont, LoadsIntoTheChosenSlotAndLeavesThePage) {
    CodecBench bench;
    System& s = bench.system();
    bench.fillPage(0xC3);
    const Bytes image = fontImage(8);
    bench.writeFile("F.SQZ",
                    concat(opening(0x20, 0x0100, static_cast<std::uint16_t>(image.size())), image));
    s.codec.fontSlot = 3;  // "SQZ FONT 4"
    // An arbitrary value that must survive, since a font has no picture geometry to report.
    s.codec.fileRows = 1234;
    ASSERT_TRUE(test::readWhole(bench, sqzFont(), "F.SQZ"));
    EXPECT_EQ(s.codec.fileRows, 1234) << "the geometry is not set";
    ASSERT_EQ(s.fonts.slots[3].height(), 8);
    const auto glyph = s.fonts.slots[3].glyph('A');
    // Glyph 65 starts at byte 1 + 65 * 8 = 521 of the image, after the height byte.
    EXPECT_EQ(Bytes(glyph.begin(), glyph.end()),
              Bytes(image.begin() + 1 + 'A' * 8, image.begin() + 1 + 'A' * 8 + 8));
    EXPECT_EQ(rowStart(bench, 0, 8), Bytes(8, 0xC3));
    // The neighbouring slot shows that the font went into the chosen one alone.
    EXPECT_TRUE(s.fonts.slots[4].empty());
}

TEST(SqzFont, RefusesOrIgnoresFontDataItCannotHold) {
    struct Case {
        const char* what;
        Bytes file;
        // Tells a refusal from data that is ignored: with true the read reports success, yet the
        // slot must stay as it was.
        bool accepted;
    };
    const Bytes full = fontImage(14);  // 3,585 bytes, the most a slot takes from a file
    // The last case claims height 15, which needs 1 + 256 * 15 = 3,841 bytes while 3,585 are
    // there.
    const Case cases[] = {
        {"3,586 bytes of font data", concat(opening(0x20, 0x0100, 3586), concat(full, {0})), false},
        {"a picture", concat(opening(0x10, 0x0100, 0), pictureBlock(1, 1)), false},
        {"version 0300h", concat(opening(0x20, 0x0300, 3585), full), false},
        {"data cut short", concat(opening(0x20, 0x0100, 3585), Bytes(full.begin(), full.end() - 1)),
         true},
        {"a height the data is too short for",
         concat(opening(0x20, 0x0100, 3585), concat({15}, Bytes(full.begin() + 1, full.end()))),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        System& s = bench.system();
        s.codec.fontSlot = 1;
        // A copy of its own, taken before the read, so that the comparison does not look at the
        // slot's changed contents.
        const Bytes builtIn(s.fonts.slots[1].image().begin(), s.fonts.slots[1].image().end());
        bench.writeFile("F.SQZ", c.file);
        EXPECT_EQ(test::readWhole(bench, sqzFont(), "F.SQZ"), c.accepted);
        EXPECT_EQ(Bytes(s.fonts.slots[1].image().begin(), s.fonts.slots[1].image().end()), builtIn)
            << "the slot keeps its font";
    }
    // The same image, unaltered and under the highest accepted version, does load. This shows that
    // the cases above fail through their alterations and not through the image itself.
    CodecBench bench;
    bench.system().codec.fontSlot = 2;
    bench.writeFile("OK.SQZ", concat(opening(0x20, 0x0201, 3585), full));
    ASSERT_TRUE(test::readWhole(bench, sqzFont(), "OK.SQZ"));
    EXPECT_EQ(Bytes(bench.system().fonts.slots[2].image().begin(),
                    bench.system().fonts.slots[2].image().end()),
              full);
}

}  // namespace
}  // namespace talven
