#include "draw/soft_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/soft_font_builder.h"

namespace talven {
namespace {

using test::buildSoftFont;
using test::FontBytes;
using test::putCharacter;
using test::putSequence;
using test::SoftFontPlan;
using test::SoftGlyph;

SoftFontPlan threeGlyphs() {
    SoftFontPlan plan;
    plan.baseline = 18;
    plan.cellWidth = 20;
    plan.cellHeight = 24;
    plan.pitch = 48;
    plan.glyphs = {
        {'A', 1, 17, 14, 17, 64, test::distinctRaster(17, 2, 1)},
        {'g', -1, 10, 9, 14, 44, test::distinctRaster(14, 2, 2)},
        {'Z', 0, 17, 20, 17, 80, test::distinctRaster(17, 3, 3)},
    };
    return plan;
}

// The header as the file holds it after the opening ESC ")s".
SoftFontBytes afterOpening(const FontBytes& font) {
    SoftFontBytes source(font);
    source.seekTo(kSoftFontOpeningBytes);
    return source;
}

TEST(SoftFontHeader, ReadsTheDescriptorWordsAndSkipsTheRest) {
    const FontBytes font = buildSoftFont(threeGlyphs());
    ASSERT_TRUE(isSoftFontOpening(font));
    SoftFontBytes source = afterOpening(font);
    const std::optional<SoftFontHeader> h = readSoftFontHeader(source);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->descriptorBytes, 64u);
    EXPECT_EQ(h->baseline, 18);
    EXPECT_EQ(h->cellWidth, 20);
    EXPECT_EQ(h->cellHeight, 24);
    EXPECT_EQ(h->pitchQuarterPels, 48);
    EXPECT_EQ(h->outlineBytes(), 4);  // three bytes for 20 pels, and one for the shift
    // ESC ")s" "64W" and the 64 bytes.
    EXPECT_EQ(h->charactersFrom, 3u + 3u + 64u);
    EXPECT_EQ(source.offset(), h->charactersFrom);
}

TEST(SoftFontHeader, RefusesDescriptorsItCannotUse) {
    const FontBytes good = buildSoftFont(threeGlyphs());
    struct Case {
        const char* what;
        FontBytes file;
    };
    auto withLength = [&](const std::string& text) {
        FontBytes f = {0x1B, ')', 's'};
        f.insert(f.end(), text.begin(), text.end());
        f.insert(f.end(), good.begin() + 6, good.end());  // the descriptor and the characters
        return f;
    };
    FontBytes noHeight = good;
    noHeight[6 + 10] = 0;  // cell height, word 5
    noHeight[6 + 11] = 0;
    const std::vector<Case> cases = {
        {"no length", withLength("W")},  // a missing number is 0: shorter than 13 words
        {"length not ended by W", withLength("64X")},
        {"a sign in the number", withLength("+64W")},
        {"shorter than its thirteen words", withLength("25W")},
        {"ends inside the words", FontBytes(good.begin(), good.begin() + 6 + 25)},
        {"cell height 0", noHeight},
        {"nothing after the opening", FontBytes(good.begin(), good.begin() + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftFontBytes source = afterOpening(c.file);
        EXPECT_FALSE(readSoftFontHeader(source));
    }
    // A descriptor of exactly thirteen words is enough.
    const FontBytes thirteenWords = withLength("26W");
    SoftFontBytes source = afterOpening(thirteenWords);
    ASSERT_TRUE(readSoftFontHeader(source));
    EXPECT_FALSE(isSoftFontOpening(FontBytes{0x1B, '(', 's'}));
}

TEST(SoftFontCharacters, FoundInAnyOrderFromTheLastPlace) {
    const SoftFontPlan plan = threeGlyphs();
    const FontBytes font = buildSoftFont(plan);
    SoftFontBytes source = afterOpening(font);
    ASSERT_TRUE(readSoftFontHeader(source));
    // Z lies after g, A before: A is found only by the second scan from offset 3.
    for (const std::uint8_t code : {'g', 'Z', 'A', 'A', 'g'}) {
        SCOPED_TRACE(code);
        const std::optional<SoftFontCharacter> c = findSoftFontCharacter(source, code);
        ASSERT_TRUE(c);
        const SoftGlyph& g = *std::find_if(plan.glyphs.begin(), plan.glyphs.end(),
                                           [&](const SoftGlyph& x) { return x.code == code; });
        EXPECT_EQ(c->leftOffset, g.leftOffset);
        EXPECT_EQ(c->topOffset, g.topOffset);
        EXPECT_EQ(c->width, g.width);
        EXPECT_EQ(c->height, g.height);
        EXPECT_EQ(c->deltaXQuarterPels, g.deltaX);
        EXPECT_EQ(c->rasterBytes, g.raster.size());
        EXPECT_EQ(c->rasterRowBytes(), (g.width + 7u) / 8u);
        EXPECT_EQ(source.offset(), c->rasterFrom);
        ASSERT_LT(c->rasterFrom, font.size());
        EXPECT_EQ(font[c->rasterFrom], g.raster[0]);
        EXPECT_EQ(c->entryEnd, c->rasterFrom + g.raster.size());
        source.seekTo(c->entryEnd);
    }
    EXPECT_FALSE(findSoftFontCharacter(source, 'q'));
}

TEST(SoftFontCharacters, SequencesThatAreNotCharactersArePassedOver) {
    const SoftGlyph a{'A', 0, 4, 8, 4, 40, {1, 2, 3, 4}};
    FontBytes f = {0x1B, ')', 's'};
    f.insert(f.end(), {'2', '6', 'W'});
    f.resize(f.size() + 26, 0);
    f[6 + 11] = 8;  // cell height 8
    // A code not followed by character data, a broken group, data shorter than its
    // descriptor (whose bytes hold a fake entry that must not be taken), a stray ESC.
    putSequence(f, "*c", 'A', 'E');
    putSequence(f, "*c", 3, 'F');
    f.insert(f.end(), {0x1B, '*', 'b'});
    putSequence(f, "*c", 'A', 'E');
    putSequence(f, "(s", 15, 'W');
    FontBytes fake;
    putCharacter(fake, SoftGlyph{'A', 0, 4, 8, 4, 0, {9, 9, 9, 9}});
    f.insert(f.end(), fake.begin(), fake.begin() + 15);
    f.push_back(0x1B);
    putCharacter(f, a);

    SoftFontBytes source = afterOpening(f);
    ASSERT_TRUE(readSoftFontHeader(source));
    const std::optional<SoftFontCharacter> c = findSoftFontCharacter(source, 'A');
    ASSERT_TRUE(c);
    EXPECT_EQ(c->deltaXQuarterPels, 40);
    EXPECT_EQ(source.next(), 1);
}

TEST(SoftFontCharacters, LyingLengthsEndTheSearch) {
    struct Case {
        const char* what;
        std::uint32_t claimed;
    };
    // Data lengths far past the end of the file: the entry is skipped, the search ends.
    for (const Case& c : {Case{"past the end", 5000}, Case{"the largest number", 4'000'000'000u}}) {
        SCOPED_TRACE(c.what);
        SoftFontPlan plan = threeGlyphs();
        FontBytes f = buildSoftFont(plan);
        // A first entry of another code claims more data than the file holds; the A behind it
        // is then out of reach.
        FontBytes head(f.begin(), f.begin() + 70);
        FontBytes lying = head;
        SoftGlyph b = plan.glyphs[1];
        putCharacter(lying, b, c.claimed);
        putCharacter(lying, plan.glyphs[0]);
        SoftFontBytes source = afterOpening(lying);
        ASSERT_TRUE(readSoftFontHeader(source));
        EXPECT_FALSE(findSoftFontCharacter(source, 'A'));
    }
    // A length number too long for any counter still parses, and skips.
    FontBytes f = buildSoftFont(threeGlyphs());
    FontBytes head(f.begin(), f.begin() + 70);
    const std::string huge = "\x1b*c66E\x1b(s99999999999999999999W";
    head.insert(head.end(), huge.begin(), huge.end());
    SoftFontBytes source = afterOpening(head);
    ASSERT_TRUE(readSoftFontHeader(source));
    EXPECT_FALSE(findSoftFontCharacter(source, 'B'));
}

TEST(SoftFontCharacters, RasterRowsFromTheDataLength) {
    struct Case {
        std::uint32_t rasterBytes;
        std::uint16_t height;
        std::uint32_t rowBytes;
    };
    // (m − 16) × 8 div height bits, rounded up to bytes.
    const Case cases[] = {{24, 12, 2}, {10, 3, 4}, {0, 5, 0}, {7, 0, 0}, {100000, 1, 100000}};
    for (const Case& c : cases) {
        SoftFontCharacter ch;
        ch.rasterBytes = c.rasterBytes;
        ch.height = c.height;
        EXPECT_EQ(ch.rasterRowBytes(), c.rowBytes) << c.rasterBytes << " / " << c.height;
    }
}

}  // namespace
}  // namespace talven
