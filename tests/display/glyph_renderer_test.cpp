/*
 * Draws characters into the page store and onto the emulated screen, then reads the memory back
 * and compares it with values worked out separately. The drawing calls take the font, scale and
 * attribute from the System, so each test sets these before it draws. Page rows are reached
 * through pageRow, which also moves the primary band. The screen tests need startUpDisplay first,
 * since the line addresses come from the display state.
 */
#include "display/glyph_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "display/display_setup.h"
#include "draw/attribute_model.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::TestSystem;

constexpr int kTestSlot = 3;
constexpr std::uint8_t kTestCharacter = 'g';

// Loads a font of `height` rows into slot 3 whose only non-blank glyph is `rows` at 'g', and
// makes it the current font.
void useTestFont(System& system, const std::vector<std::uint8_t>& rows) {
    // The image is one height byte followed by 256 glyphs of that many bytes each. With 8 rows,
    // 'g' (103) starts at 1 + 103 * 8 = 825.
    std::vector<std::uint8_t> image(1 + 256 * rows.size(), 0);
    image[0] = static_cast<std::uint8_t>(rows.size());
    std::copy(rows.begin(), rows.end(),
              image.begin() + 1 + kTestCharacter * static_cast<std::ptrdiff_t>(rows.size()));
    // A failed assertion here leaves only this helper, not the calling test, which would then draw
    // with the font that was current before.
    ASSERT_TRUE(system.fonts.slots[kTestSlot].load(image));
    system.fonts.currentFont = kTestSlot;
}

// Maps the band that holds the row and gives the address of its first byte. This changes
// page.primaryBand, so a test that wants to see the band left by a drawing call must read it
// before calling this. Fetch the pointer anew for each row, because the next row can lie in
// another band.
std::uint8_t* pageRow(System& system, int row) {
    PageStore& page = system.page;
    page.primaryBand = static_cast<std::int16_t>(row / page.rowsPerBand());
    return page.mapPrimary() + (row % page.rowsPerBand()) * page.rowBytes();
}

void clearPage(System& system) {
    for (int row = 0; row < system.page.pageRows; ++row)
        std::memset(pageRow(system, row), 0, system.page.rowBytes());
}

// Pel 0 is the top bit of byte 0: pel 43 is in byte 5 under mask 10h.
bool pagePel(System& system, int x, int row) {
    return (pageRow(system, row)[x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST(DrawGlyph, AttributesChangeOnlyTheEightPelsOfTheCell) {
    // Every combination of picture pel and glyph bit occurs, and the cell starts at pel 3 of a
    // byte so both bytes it covers have pels outside it.
    const std::vector<std::uint8_t> glyph = {0xF0, 0xCC, 0xAA, 0x0F, 0x81, 0x7E, 0x33, 0x55};
    constexpr int kX = 43;
    constexpr int kRow = 10;
    for (const std::uint16_t attribute : {0, 1, 2, 3, 4, 5, 6, 7, 9, 0xFFFF}) {
        SCOPED_TRACE(attribute);
        TestSystem t;
        System& s = t.system();
        useTestFont(s, glyph);
        s.settings.setTextAttribute(attribute);
        std::vector<std::vector<std::uint8_t>> before;
        // Twelve rows are filled and saved: two above the cell, its eight, and two below, so that
        // a write just outside the cell shows as well.
        for (int row = kRow - 2; row < kRow + 10; ++row) {
            std::uint8_t* line = pageRow(s, row);
            for (int i = 0; i < s.page.rowBytes(); ++i)
                line[i] = static_cast<std::uint8_t>((row * 37 + i * 11) ^ 0x5A);
            before.emplace_back(line, line + s.page.rowBytes());
        }

        drawGlyph(s, kTestCharacter, kX, kRow);

        int wrong = 0;
        for (int row = kRow - 2; row < kRow + 10; ++row) {
            const auto& old = before[static_cast<std::size_t>(row - (kRow - 2))];
            for (int x = 0; x < s.page.rowBytes() * 8; ++x) {
                const bool p = (old[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
                const int gx = x - kX;
                const int gy = row - kRow;
                const bool inCell =
                    gx >= 0 && gx < 8 && gy >= 0 && gy < static_cast<int>(glyph.size());
                const bool g = inCell && (glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0;
                // Inside the cell the model combines the old pel with the glyph bit; everywhere
                // else the old pel has to survive.
                const bool expected = inCell ? test::attributeModel(attribute, p, g) : p;
                // The count goes up only on a mismatch, and only the first five are reported
                // singly, so a broken attribute does not flood the log.
                if (pagePel(s, x, row) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pel " << x << " row " << row;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DrawGlyph, RenderScaleSetsTheNumberOfRows) {
    struct Case {
        std::uint8_t scale;
        int font;
        int rows;
    };
    // Scale 3 and 200 come only from an edited configuration file: normal size.
    const std::vector<Case> cases = {{0, 1, 4},  {0, 0, 7},  {1, 0, 14}, {2, 2, 28},
                                     {4, 0, 56}, {4, 1, 32}, {3, 0, 14}, {200, 1, 8}};
    constexpr int kRow = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << int{c.scale} << " font " << c.font);
        TestSystem t;
        System& s = t.system();
        clearPage(s);
        s.fonts.currentFont = c.font;
        s.fonts.renderScale = c.scale;
        drawGlyph(s, 0xDB, 16, kRow);
        int lit = 0;
        // The tallest case ends at row 20 + 56 - 1 = 75, so the scan also covers rows below every
        // glyph.
        for (int row = 0; row < 100; ++row) {
            const std::uint8_t b = pageRow(s, row)[2];
            if (b != 0) {
                EXPECT_EQ(b, 0xFF) << row;
                EXPECT_GE(row, kRow);
                ++lit;
            }
        }
        EXPECT_EQ(lit, c.rows);
        EXPECT_EQ(pageRow(s, kRow + c.rows - 1)[2], 0xFF);
    }
}

TEST(DrawGlyph, HalfOrsRowPairsAndLargerScalesRepeatRows) {
    struct Case {
        std::uint8_t scale;
        std::vector<std::uint8_t> rows;
    };
    // Each row has one pel at a place no other row uses, so the result tells which rows went into
    // it: at half size 80h and 01h merge to 81h.
    const std::vector<std::uint8_t> glyph = {0x80, 0x01, 0x40, 0x02, 0x20, 0x04, 0x10, 0x08};
    const std::vector<Case> cases = {
        {0, {0x81, 0x42, 0x24, 0x18}},
        {2,
         {0x80, 0x80, 0x01, 0x01, 0x40, 0x40, 0x02, 0x02, 0x20, 0x20, 0x04, 0x04, 0x10, 0x10, 0x08,
          0x08}},
        {4, {0x80, 0x80, 0x80, 0x80, 0x01, 0x01, 0x01, 0x01, 0x40, 0x40, 0x40,
             0x40, 0x02, 0x02, 0x02, 0x02, 0x20, 0x20, 0x20, 0x20, 0x04, 0x04,
             0x04, 0x04, 0x10, 0x10, 0x10, 0x10, 0x08, 0x08, 0x08, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.scale});
        TestSystem t;
        System& s = t.system();
        clearPage(s);
        useTestFont(s, glyph);
        s.fonts.renderScale = c.scale;
        drawGlyph(s, kTestCharacter, 8, 0);
        // Two more rows are read to show that drawing stops at the scaled height.
        for (std::size_t k = 0; k < c.rows.size() + 2; ++k) {
            const std::uint8_t expected = k < c.rows.size() ? c.rows[k] : 0;
            EXPECT_EQ(pageRow(s, static_cast<int>(k))[1], expected) << "row " << k;
        }
    }
}

TEST(DrawGlyph, CellOffTheByteGridSpansTwoBytes) {
    for (const int shift : {1, 3, 7}) {
        SCOPED_TRACE(shift);
        TestSystem t;
        System& s = t.system();
        clearPage(s);
        drawGlyph(s, 0xDB, 80 + shift, 5);
        for (int row = 5; row < 5 + 14; ++row) {
            const std::uint8_t* line = pageRow(s, row);
            EXPECT_EQ(line[9], 0);
            // With shift 3 the cell starts at pel 83: byte 10 gets the left five pels, 1Fh, and
            // byte 11 the other three, E0h. The cast below drops the bits that the int shift
            // pushes above the byte.
            EXPECT_EQ(line[10], 0xFF >> shift);
            EXPECT_EQ(line[11], static_cast<std::uint8_t>(0xFF << (8 - shift)));
            EXPECT_EQ(line[12], 0);
        }
    }
}

TEST(DrawGlyph, RowsContinueInTheNextBand) {
    // 128-byte rows: band 0 holds rows 0-255, so a glyph at row 250 ends in band 1.
    TestSystem t;
    System& s = t.system();
    clearPage(s);
    drawGlyph(s, 0xDB, 0, 250);
    // This has to come before the loop, as pageRow sets the band itself. clearPage left it at 2,
    // the band of row 767, so the 1 comes from drawing rows 256 to 263.
    EXPECT_EQ(s.page.primaryBand, 1);
    for (int row = 248; row < 266; ++row) {
        EXPECT_EQ(pageRow(s, row)[0], row >= 250 && row < 264 ? 0xFF : 0) << "row " << row;
    }
}

TEST(DrawGlyph, PelsOutsideThePageAreSkipped) {
    TestSystem t;
    System& s = t.system();
    // The edge positions below are worked out for three bands of 256 rows; another page length
    // would make them meaningless.
    ASSERT_EQ(s.page.pageRows, 768);
    clearPage(s);

    // Right edge: the second byte would be the first byte of the next row.
    drawGlyph(s, 0xDB, 1020, 100);
    // Pel 1020 is pel 4 of byte 127, so only the left half of the cell fits: 0Fh.
    for (int row = 100; row < 114; ++row) EXPECT_EQ(pageRow(s, row)[127], 0x0F) << row;
    for (int row = 100; row < 115; ++row) EXPECT_EQ(pageRow(s, row)[0], 0) << row;

    // Bottom: five rows fit; a row past the end must not land in the last band's first rows.
    drawGlyph(s, 0xDB, 64, 763);
    for (int row = 758; row < 768; ++row)
        EXPECT_EQ(pageRow(s, row)[8], row >= 763 ? 0xFF : 0) << row;
    // Row 512 is the first of the last band, where rows 768 and up would land if the row number
    // were only reduced to its place in the band.
    for (int row = 512; row < 530; ++row) EXPECT_EQ(pageRow(s, row)[8], 0) << row;

    // Left and top: the part of the cell from pel 0 and row 0 on.
    drawGlyph(s, 0xDB, -3, -4);
    // Three columns and four rows are cut off, which leaves five pels at the top of byte 0, F8h,
    // in 14 - 4 = 10 rows.
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(pageRow(s, row)[0], row < 10 ? 0xF8 : 0) << row;
        EXPECT_EQ(pageRow(s, row)[1], 0) << row;
    }
}

TEST(DrawGlyph, RecordsTheGlyphHeightForTheLineLayout) {
    TestSystem t;
    System& s = t.system();
    s.fonts.currentFont = 1;
    // The second draw, with a font of another height, shows that the record follows each call and
    // does not keep the first value.
    drawGlyph(s, 'A', 0, 0);
    EXPECT_EQ(s.fonts.lastHeight, 8);
    s.fonts.currentFont = 2;
    drawGlyph(s, 'A', 0, 0);
    EXPECT_EQ(s.fonts.lastHeight, 14);
}

// ---- The screen variant.

std::uint8_t screenByte(System& s, int column, int y) {
    // The segment and offset come from the display geometry, so callers can count lines without
    // knowing how the banks are laid out.
    const ScreenAddress a = s.display.lineAddress(y);
    return s.machine.video().read(a.segment, static_cast<std::uint16_t>(a.offset + column));
}

TEST(DrawScreenGlyph, StepsDownThroughTheBankInterleave) {
    // CGA 640 x 200: even lines in the bank at B800h:0000, odd lines at B800h:2000h.
    TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x06);
    ASSERT_EQ(s.display.banks, 2);
    s.text = {16, 3, 0};
    drawScreenGlyph(s, 0xDB);
    platform::VideoCard& video = s.machine.video();
    for (int y = 1; y < 20; ++y) {
        const auto offset = static_cast<std::uint16_t>((y % 2) * 8192 + (y / 2) * 80 + 2);
        EXPECT_EQ(video.read(0xB800, offset), y >= 3 && y < 17 ? 0xFF : 0) << "line " << y;
    }
    EXPECT_EQ(s.text.x, 16);  // the caller advances the cursor
}

TEST(DrawScreenGlyph, NothingIsWrittenOutsideTheScreen) {
    TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x12);
    ASSERT_EQ(s.display.screenLines(), 480);
    s.text = {636, 474, 0};
    drawScreenGlyph(s, 0xDB);
    for (int y = 470; y < 480; ++y) {
        EXPECT_EQ(screenByte(s, 79, y), y >= 474 ? 0x0F : 0) << "line " << y;
        EXPECT_EQ(screenByte(s, 0, y), 0) << "line " << y;  // where the right byte would wrap to
    }
    // Display memory goes on behind the last line; none of it is screen.
    for (int y = 480; y < 490; ++y) {
        EXPECT_EQ(s.machine.video().read(0xA000, static_cast<std::uint16_t>(y * 80 + 79)), 0) << y;
    }
}

}  // namespace
}  // namespace talven
