/*
 * Checks the built-in fonts and the loading of font images into slots. An image is one height byte
 * followed by 256 glyphs of that many rows, one byte for each eight-pel row. The first tests read
 * glyphs from a fresh Fonts object and compare their bits. The later ones give hand-made images to
 * FontSlot::load and then look at height, image and glyph, which must still describe the old font
 * when a load is refused.
 */
#include "core/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace talven {
namespace {

int litPels(std::span<const std::uint8_t> rows) {
    return std::accumulate(rows.begin(), rows.end(), 0,
                           [](int n, std::uint8_t b) { return n + __builtin_popcount(b); });
}

bool blank(std::span<const std::uint8_t> rows) {
    return std::all_of(rows.begin(), rows.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(BuiltInFonts, SlotsHoldTheThreeFontsAtStartUp) {
    const Fonts fonts;
    EXPECT_EQ(fonts.slots[0].height(), 14);
    EXPECT_EQ(fonts.slots[1].height(), 8);
    EXPECT_EQ(fonts.slots[2].height(), 14);
    EXPECT_TRUE(fonts.slots[3].empty());
    EXPECT_TRUE(fonts.slots[4].empty());
    EXPECT_TRUE(builtInFont(3).empty());
    for (int slot = 0; slot < 3; ++slot) {
        // Height 14 gives 1 + 256 * 14 = 3585 bytes and height 8 gives 2049. The height comes from
        // the image's own first byte.
        EXPECT_EQ(builtInFont(slot).size(), 1u + 256u * builtInFont(slot)[0]) << "slot " << slot;
    }
}

TEST(BuiltInFonts, EveryCharacterButTheBlanksHasAGlyph) {
    // 00h, the space and FFh (no-break space) are the only blank characters of code page 437.
    const Fonts fonts;
    for (int slot = 0; slot < 3; ++slot) {
        for (int c = 0; c < 256; ++c) {
            const bool shouldBeBlank = c == 0x00 || c == 0x20 || c == 0xFF;
            // The comparison works both ways: a blank glyph where a shape is due fails, and so
            // does a stray bit in one of the three blanks.
            EXPECT_EQ(blank(fonts.slots[slot].glyph(static_cast<std::uint8_t>(c))), shouldBeBlank)
                << "slot " << slot << " character " << std::hex << c;
        }
    }
}

TEST(BuiltInFonts, SolidBlockFillsTheWholeCell) {
    const Fonts fonts;
    for (int slot = 0; slot < 3; ++slot) {
        for (std::uint8_t row : fonts.slots[slot].glyph(0xDB))
            EXPECT_EQ(row, 0xFF) << "slot " << slot;
    }
}

TEST(BuiltInFonts, SlotZeroHasHeavierStrokesThanSlotTwo) {
    const Fonts fonts;
    // Both slots have 14 rows, so the counts of lit pels can be compared directly.
    for (std::uint8_t c : {'A', 'e', 'M', '0'}) {
        EXPECT_GT(litPels(fonts.slots[0].glyph(c)), litPels(fonts.slots[2].glyph(c))) << c;
    }
}

TEST(BuiltInFonts, DoubleFrameLinesMeetAtTheCorners) {
    // The top-left corner's horizontal strokes run on to the cell's right edge in the rows
    // where the horizontal double line has its strokes, so frames join without gaps.
    const Fonts fonts;
    for (int slot = 0; slot < 3; ++slot) {
        const auto horizontal = fonts.slots[slot].glyph(0xCD);
        const auto corner = fonts.slots[slot].glyph(0xC9);
        int strokeRows = 0;
        for (std::size_t r = 0; r < horizontal.size(); ++r) {
            // Only rows lit across all eight pels belong to the lines. Bit 0 is the rightmost pel,
            // where the corner touches the next cell.
            if (horizontal[r] != 0xFF) continue;
            ++strokeRows;
            EXPECT_EQ(corner[r] & 0x01, 0x01) << "slot " << slot << " row " << r;
        }
        // Without this count the test would pass for a glyph with no full row, since the corner
        // check would never run.
        EXPECT_GE(strokeRows, 2) << "slot " << slot;  // two lines, one or two rows thick
    }
}

TEST(FontSlot, LoadTakesAHeightByteAnd256Glyphs) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        bool loads;
        std::uint8_t height;  // afterwards
    };
    // 1 + 256 * 3 = 769 bytes, the exact size for height 3. The other images vary this one, with
    // 770 bytes, 768 bytes, or a height of 0.
    std::vector<std::uint8_t> exact(1 + 256 * 3, 0x11);
    exact[0] = 3;
    std::vector<std::uint8_t> longer = exact;
    longer.push_back(0x99);
    std::vector<std::uint8_t> shortByOne(exact.begin(), exact.end() - 1);
    std::vector<std::uint8_t> zeroHeight(1 + 256 * 3, 0);
    const std::vector<Case> cases = {
        {"exact image", exact, true, 3},
        {"bytes behind the glyphs are ignored", longer, true, 3},
        {"one byte short", shortByOne, false, 8},
        {"height 0", zeroHeight, false, 8},
        {"empty image", {}, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New fonts for each case, so slot 1 holds the 8-row font before the load and a refused
        // image must leave it there.
        Fonts fonts;
        FontSlot& slot = fonts.slots[1];
        EXPECT_EQ(slot.load(c.image), c.loads);
        EXPECT_EQ(slot.height(), c.height);
        // The longer image has 770 bytes but 769 are kept, and a refused one leaves the 2049 bytes
        // of the old font.
        EXPECT_EQ(slot.image().size(), 1u + 256u * c.height);
    }
}

TEST(FontSlot, GlyphsFollowTheHeightByte) {
    std::vector<std::uint8_t> image(1 + 256 * 2);
    image[0] = 2;
    for (std::size_t i = 1; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    FontSlot slot;
    ASSERT_TRUE(slot.load(image));
    const auto g = slot.glyph(0x41);
    ASSERT_EQ(g.size(), 2u);
    // Each byte holds its own offset modulo 256. Glyph 41h starts at 1 + 65 * 2 = 131, so its rows
    // read 131 and 132.
    EXPECT_EQ(g[0], static_cast<std::uint8_t>(1 + 0x41 * 2));
    EXPECT_EQ(g[1], static_cast<std::uint8_t>(2 + 0x41 * 2));
}

}  // namespace
}  // namespace talven
