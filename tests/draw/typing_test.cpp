#include "draw/typing.h"

#include <gtest/gtest.h>

#include <vector>

#include "codecs/codec_runs.h"
#include "core/fonts.h"
#include "display/refresh.h"
#include "draw/attribute_model.h"
#include "draw/typing_bench.h"
#include "files/format_registry.h"

namespace talven {
namespace {

using test::TypingBench;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kAltF1 = 0x6800;
constexpr std::uint16_t kAltF3 = 0x6A00;
constexpr int kTestSlot = 3;

std::uint16_t letter(char c) {
    return static_cast<std::uint16_t>(0x1E00 | static_cast<std::uint8_t>(c));
}

// Eight rows for every character, each row of each glyph different from its neighbours.
std::vector<std::uint8_t> glyphRows(std::uint8_t c) {
    std::vector<std::uint8_t> rows;
    for (int k = 0; k < 8; ++k)
        rows.push_back(static_cast<std::uint8_t>((c * 37 + k * 71 + 1) ^ (k * k * 13)));
    return rows;
}

std::vector<std::uint8_t> testFontImage() {
    std::vector<std::uint8_t> image = {8};
    for (int c = 0; c < 256; ++c) {
        const auto rows = glyphRows(static_cast<std::uint8_t>(c));
        image.insert(image.end(), rows.begin(), rows.end());
    }
    return image;
}

void useTestFont(System& s) {
    ASSERT_TRUE(s.fonts.slots[kTestSlot].load(testFontImage()));
    s.fonts.rememberedFont = kTestSlot;
}

// The output rows of a glyph at a scale: HALF ORs each pair of rows, 2 and 4 repeat each row.
std::vector<std::uint8_t> scaledModel(const std::vector<std::uint8_t>& rows, int scale) {
    std::vector<std::uint8_t> out;
    if (scale == 0) {
        for (std::size_t k = 0; k + 1 < rows.size(); k += 2)
            out.push_back(static_cast<std::uint8_t>(rows[k] | rows[k + 1]));
        return out;
    }
    for (std::uint8_t r : rows) out.insert(out.end(), static_cast<std::size_t>(scale), r);
    return out;
}

void patternPage(TypingBench& bench, int rows) {
    for (int row = 0; row < rows; ++row) {
        std::uint8_t* line = bench.rowAddress(row);
        for (int i = 0; i < bench.page().rowBytes(); ++i)
            line[i] = static_cast<std::uint8_t>((row * 37 + i * 11) ^ 0x5A);
    }
}

TEST(Type, EveryAttributeAndScaleInsideTheCellAcrossAByteBoundary) {
    constexpr int kX = 43;  // pel 3 of byte 5: the cell covers bytes 5 and 6
    constexpr int kY = 10;
    for (const int scale : {0, 1, 2, 4}) {
        for (int attribute = 0; attribute < 8; ++attribute) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " attribute " << attribute);
            TypingBench bench;
            System& s = bench.system();
            useTestFont(s);
            s.settings.setTextScale(static_cast<std::uint16_t>(scale));
            s.settings.setTextAttribute(static_cast<std::uint16_t>(attribute));
            patternPage(bench, 60);
            std::vector<std::vector<bool>> before(60, std::vector<bool>(1024));
            for (int row = 0; row < 60; ++row) {
                for (int x = 0; x < 1024; ++x) before[row][x] = bench.pagePel(x, row);
            }
            s.pointer.pointerX = kX;
            s.pointer.pointerY = kY;
            bench.keys({letter('g')});
            bench.run(typeCommand);  // stops at the next key, still typing

            const auto out = scaledModel(glyphRows('g'), scale);
            const int outRows = static_cast<int>(out.size());
            int wrongPage = 0;
            int wrongScreen = 0;
            for (int row = 0; row < 60; ++row) {
                for (int x = 0; x < 1024; ++x) {
                    const int k = row - kY;
                    const bool inCell = x >= kX && x < kX + 8 && k >= 0 && k < outRows;
                    const bool g =
                        inCell && (out[static_cast<std::size_t>(k)] & (0x80 >> (x - kX))) != 0;
                    const bool expected =
                        inCell ? test::attributeModel(static_cast<std::uint16_t>(attribute),
                                                      before[row][x], g)
                               : before[row][x];
                    if (bench.pagePel(x, row) != expected) ++wrongPage;
                    // The echo on the screen at once: the cell's pels there as in the page
                    // (the hand, drawn again from pel 51 on, lies right of the cell).
                    if (x >= 40 && x < 51) {
                        const bool shown = (bench.screenByte(x / 8, row) & (0x80 >> (x % 8))) != 0;
                        if (shown != expected) ++wrongScreen;
                    }
                }
            }
            EXPECT_EQ(wrongPage, 0);
            EXPECT_EQ(wrongScreen, 0);
            EXPECT_EQ(s.pointer.pointerX, kX + 8);
            // The text scale is the render scale only while the character is drawn.
            EXPECT_EQ(s.fonts.renderScale, 1);
        }
    }
}

// Whether the page holds glyph `c` of the test font (attribute 0) at pel x, row y.
void expectGlyph(TypingBench& bench, std::uint8_t c, int x, int y) {
    const auto rows = glyphRows(c);
    for (int k = 0; k < 8; ++k) {
        int got = 0;
        for (int i = 0; i < 8; ++i) got = got << 1 | (bench.pagePel(x + i, y + k) ? 1 : 0);
        EXPECT_EQ(got, rows[static_cast<std::size_t>(k)])
            << "glyph " << c << " at " << x << "," << y << " row " << k;
    }
}

TEST(Type, BackspaceStepsBackAndEnterStartsALineFourteenDown) {
    TypingBench bench;
    System& s = bench.system();
    useTestFont(s);
    s.pointer.pointerX = 100;
    s.pointer.pointerY = 50;
    bench.keys({letter('a'), letter('b'), kBackspace, letter('c'), kEnter, letter('d')});
    bench.run(typeCommand);

    expectGlyph(bench, 'a', 100, 50);
    expectGlyph(bench, 'c', 108, 50);  // over the b: nothing was erased, c replaced it
    expectGlyph(bench, 'd', 0, 64);    // 14 lines down whatever the glyph height
    EXPECT_EQ(s.pointer.pointerX, 8);
    EXPECT_EQ(s.pointer.pointerY, 64);
    // Each key anchors at the pointer: the first corner and lastStart where d went.
    EXPECT_EQ(s.pointer.range.startByte, 0);
    EXPECT_EQ(s.pointer.range.startRow, 64);
    EXPECT_EQ(s.pointer.range.lastStart.pointerY, 64);
}

TEST(Type, TypingPastTheScreenEdgesScrollsTheWindowAndGoesOn) {
    TypingBench bench;
    System& s = bench.system();
    useTestFont(s);
    s.pointer.pointerX = 636;
    s.pointer.pointerY = 470;
    bench.keys({letter('a'), letter('b'), kEnter});
    bench.run(typeCommand);

    // Past the right edge the pointer stays at the edge and the window moves 8 bytes.
    expectGlyph(bench, 'a', 636, 470);
    expectGlyph(bench, 'b', 64 + 638, 470);
    EXPECT_EQ(bench.windowColumn(), 16);
    // Enter below the last line: the window moves down 16 rows.
    EXPECT_EQ(bench.windowRow(), 16);
    EXPECT_EQ(s.pointer.pointerX, 0);
    EXPECT_EQ(s.pointer.pointerY, 479);
}

TEST(Type, AltFKeysChangeTheFontAndAnEmptySlotIsRefused) {
    TypingBench bench;
    System& s = bench.system();
    bench.fillPage(0);
    s.fonts.rememberedFont = 2;
    s.pointer.pointerX = 80;
    s.pointer.pointerY = 40;
    bench.keys({kAltF3, letter('x'), kAltF1, letter('x')});
    bench.run(typeCommand);

    EXPECT_EQ(bench.tones(), "blop blop blop blip blip");
    EXPECT_EQ(s.fonts.currentFont, 1);
    EXPECT_EQ(s.fonts.rememberedFont, 1);
    // The first x in the 14-row font 2 (slot 3 is empty), the second in the 8-row font 1.
    const auto font2 = builtInFont(2);
    const auto font1 = builtInFont(1);
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(bench.rowAddress(40 + k)[10], font2[1 + 'x' * 14 + k]) << k;
        EXPECT_EQ(bench.rowAddress(40 + k)[11], k < 8 ? font1[1 + 'x' * 8 + k] : 0) << k;
    }
}

TEST(Type, TypesWithAFontLoadedFromAnSqzFile) {
    TypingBench bench;
    System& s = bench.system();
    // An SQZ font file: "QZT", version 0100h, kind 20h, the data length, a zero word, the data.
    const std::vector<std::uint8_t> image = testFontImage();
    test::Bytes file = {'Q', 'Z', 'T', 0x00, 0x01, 0x20};
    file.push_back(static_cast<std::uint8_t>(image.size() & 0xFF));
    file.push_back(static_cast<std::uint8_t>(image.size() >> 8));
    file.insert(file.end(), {0, 0});
    file.insert(file.end(), image.begin(), image.end());
    bench.writeFile("F.SQZ", file);
    ASSERT_TRUE(bench.open("F.SQZ"));
    s.codec.fontSlot = kTestSlot;  // "SQZ FONT 4"
    const FormatEntry& entry = formatEntry(FormatId::SqzFont);
    ASSERT_TRUE(readFileHeader(s, entry));
    readFileBody(s, entry);
    closeFile(s);

    s.pointer.pointerX = 200;
    s.pointer.pointerY = 100;
    bench.keys({kAltF3, letter('q'), kEsc});
    bench.run(typeCommand);
    EXPECT_EQ(bench.tones(), "blip");
    expectGlyph(bench, 'q', 200, 100);
    EXPECT_EQ(s.fonts.renderScale, 1);
}

}  // namespace
}  // namespace talven
