#include "draw/soft_font_typing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/refresh.h"
#include "draw/soft_font_builder.h"
#include "draw/typing_bench.h"
#include "files/file_commands.h"

namespace talven {
namespace {

using test::buildSoftFont;
using test::FontBytes;
using test::SoftFontPlan;
using test::SoftGlyph;
using test::TypingBench;

constexpr int kPageWidth = 1024;
constexpr int kPageRows = 768;

using PagePels = std::vector<std::vector<bool>>;

PagePels pagePels(TypingBench& bench) {
    PagePels pels(kPageRows, std::vector<bool>(kPageWidth));
    for (int row = 0; row < kPageRows; ++row) {
        const std::uint8_t* line = bench.rowAddress(row);
        for (int x = 0; x < kPageWidth; ++x) pels[row][x] = (line[x / 8] & (0x80 >> (x % 8))) != 0;
    }
    return pels;
}

// The header read from the font's bytes after the opening ESC ")s"; the source is left at the
// first character.
std::optional<SoftFontHeader> headerAfterOpening(SoftFontSource& source) {
    source.seekTo(kSoftFontOpeningBytes);
    return readSoftFontHeader(source);
}

void patternPage(TypingBench& bench) {
    for (int row = 0; row < kPageRows; ++row) {
        std::uint8_t* line = bench.rowAddress(row);
        for (int i = 0; i < kPageWidth / 8; ++i)
            line[i] = static_cast<std::uint8_t>((row * 29 + i * 13) ^ 0x3C);
    }
}

// The character as the PCL format places it: its raster's top-left dot at the pointer's pel
// plus the left offset (not left of the page), and raster row 0 on cell row baseline − top
// offset; dots outside the cell's rows, below the page or right of it are not printed. Each
// dot flips the pel under it.
void flipModel(PagePels& pels, const SoftFontPlan& plan, const SoftGlyph& g, int pel, int row) {
    const int x = std::max(pel + g.leftOffset, 0);
    const int rowBytes = (g.width + 7) / 8;
    const int first = plan.baseline - g.topOffset;
    for (int r = 0; r < g.height; ++r) {
        const int cellRow = first + r;
        const int y = row + cellRow;
        if (cellRow < 0 || cellRow >= plan.cellHeight || y >= kPageRows) continue;
        for (int b = 0; b < rowBytes * 8; ++b) {
            const std::uint8_t byte = g.raster[static_cast<std::size_t>(r * rowBytes + b / 8)];
            if ((byte & (0x80 >> (b % 8))) != 0 && x + b < kPageWidth) {
                pels[y][x + b] = !pels[y][x + b];
            }
        }
    }
}

int differences(const PagePels& a, const PagePels& b, int fromRow = 0, int toRow = kPageRows) {
    int n = 0;
    for (int row = fromRow; row < toRow; ++row) {
        for (int x = 0; x < kPageWidth; ++x) n += a[row][x] != b[row][x] ? 1 : 0;
    }
    return n;
}

SoftFontPlan cellPlan() {
    SoftFontPlan plan;
    plan.baseline = 12;
    plan.cellWidth = 16;
    plan.cellHeight = 20;
    plan.pitch = 40;
    return plan;
}

SoftGlyph glyph(std::uint8_t code, std::int16_t left, std::int16_t top, std::uint16_t width,
                std::uint16_t height, std::uint16_t deltaX) {
    return {code,
            left,
            top,
            width,
            height,
            deltaX,
            test::distinctRaster(height, (width + 7) / 8, code)};
}

TEST(SoftFontTyping, RasterGoesToTheBaselineAtThePointerByExclusiveOr) {
    struct Case {
        const char* what;
        SoftGlyph g;
        int pel;
        int row;
    };
    const std::vector<Case> cases = {
        {"on a byte boundary", glyph('A', 0, 12, 16, 12, 64), 64, 100},
        {"inside a byte after its left offset", glyph('B', 3, 9, 13, 9, 60), 60, 100},
        {"below the baseline", glyph('C', 1, -2, 10, 6, 48), 200, 300},
        {"taller than the cell above it", glyph('D', 0, 15, 12, 10, 48), 333, 300},
        {"longer than the cell below it", glyph('E', 0, 4, 9, 16, 48), 401, 255},
        {"at the page's right edge", glyph('F', 0, 12, 24, 12, 48), 1013, 40},
        {"at the page's bottom", glyph('G', 0, 12, 16, 12, 48), 90, 760},
        {"left offset before the page's edge", glyph('H', -10, 12, 16, 12, 48), 3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftFontPlan plan = cellPlan();
        plan.glyphs = {glyph('z', 0, 12, 8, 12, 32), c.g};
        const FontBytes font = buildSoftFont(plan);
        TypingBench bench;
        System& s = bench.system();
        patternPage(bench);
        const PagePels before = pagePels(bench);
        SoftFontBytes source(font);
        const std::optional<SoftFontHeader> header = headerAfterOpening(source);
        ASSERT_TRUE(header);

        const std::optional<int> advance =
            typeSoftFontCharacter(s, *header, source, c.g.code, c.pel, c.row);
        ASSERT_TRUE(advance);
        EXPECT_EQ(*advance, c.g.deltaX / 4);
        PagePels expected = before;
        flipModel(expected, plan, c.g, c.pel, c.row);
        EXPECT_EQ(differences(pagePels(bench), expected), 0);

        // The same character again at the same place takes it away.
        ASSERT_TRUE(typeSoftFontCharacter(s, *header, source, c.g.code, c.pel, c.row));
        EXPECT_EQ(differences(pagePels(bench), before), 0);
    }
}

TEST(SoftFontTyping, FontsLargerThanTheReadWindowAreFoundBackAndForth) {
    // 60 characters of 400 raster bytes: the file is much longer than the 16,383 bytes the
    // byte reader holds, so the scans refill it and go back to the start of the file.
    SoftFontPlan plan = cellPlan();
    plan.cellHeight = 100;
    plan.baseline = 90;
    for (int i = 0; i < 60; ++i) {
        plan.glyphs.push_back(glyph(static_cast<std::uint8_t>(0x21 + i), 0, 90, 32, 100, 160));
    }
    const FontBytes font = buildSoftFont(plan);
    ASSERT_GT(font.size(), std::size_t{kByteWindowBytes} + 8000);
    TypingBench bench;
    System& s = bench.system();
    bench.fillPage(0);
    bench.writeFile("BIG.SFP", font);
    ASSERT_TRUE(bench.open("BIG.SFP"));
    SoftFontFile file(s, 0);
    ASSERT_TRUE(file.seekTo(kSoftFontOpeningBytes));
    const std::optional<SoftFontHeader> header = readSoftFontHeader(file);
    ASSERT_TRUE(header);
    PagePels expected(kPageRows, std::vector<bool>(kPageWidth));
    int pel = 0;
    for (const int i : {59, 0, 30, 29, 58, 1}) {
        const SoftGlyph& g = plan.glyphs[static_cast<std::size_t>(i)];
        ASSERT_TRUE(typeSoftFontCharacter(s, *header, file, g.code, pel, 200)) << i;
        flipModel(expected, plan, g, pel, 200);
        pel += 40;
    }
    closeFile(s);
    EXPECT_EQ(differences(pagePels(bench), expected, 0, 500), 0);
}

// Rows of the page outside [from, to) that differ from `before`.
int changedOutside(const PagePels& before, const PagePels& after, int from, int to) {
    int n = 0;
    for (int row = 0; row < kPageRows; ++row) {
        if (row >= from && row < to) continue;
        n += before[row] != after[row] ? 1 : 0;
    }
    return n;
}

TEST(SoftFontTyping, HostileCharactersStayInsideTheCellAndThePage) {
    struct Case {
        const char* what;
        std::uint16_t cellHeight;
        std::uint16_t baseline;
        SoftGlyph g;
        std::uint32_t claimed;  // the data length the file claims; 0 the true one
        std::size_t cut;        // bytes cut off the file's end
        int pel;
        int row;
        bool changes;  // whether any pel may change
    };
    auto raw = [](std::int16_t left, std::int16_t top, std::uint16_t width, std::uint16_t height,
                  std::size_t bytes) {
        return SoftGlyph{
            'X', left, top, width, height, 40, test::distinctRaster(1, static_cast<int>(bytes), 7)};
    };
    const std::vector<Case> cases = {
        {"a cell of 65535 rows at the page's foot", 65535, 0, raw(0, 0, 8, 3000, 3000), 0, 0, 8,
         700, true},
        {"data too short for one row", 20, 10, raw(0, 10, 800, 50, 1), 0, 0, 8, 100, false},
        {"a raster row of 5000 bytes", 20, 10, raw(0, 10, 40000, 1, 5000), 0, 0, 1000, 100, true},
        {"offsets of -32768", 20, 10, raw(-32768, -32768, 8, 4, 4), 0, 0, 50, 100, false},
        {"a top offset far above the cell", 20, 10, raw(0, 32767, 8, 4, 4), 0, 0, 50, 100, false},
        {"no rows", 20, 10, raw(0, 10, 8, 0, 8), 0, 0, 50, 100, false},
        {"data length past the end of the file", 20, 10, raw(0, 10, 16, 8, 16), 4'000'000'000u, 0,
         50, 100, true},
        {"the file ends inside the raster", 20, 10, raw(0, 10, 16, 8, 16), 0, 10, 50, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftFontPlan plan = cellPlan();
        plan.cellHeight = c.cellHeight;
        plan.baseline = c.baseline;
        FontBytes font = buildSoftFont(plan);
        test::putCharacter(font, c.g, c.claimed);
        font.resize(font.size() - c.cut);
        TypingBench bench;
        System& s = bench.system();
        patternPage(bench);
        const PagePels before = pagePels(bench);
        SoftFontBytes source(font);
        const std::optional<SoftFontHeader> header = headerAfterOpening(source);
        ASSERT_TRUE(header);
        EXPECT_TRUE(typeSoftFontCharacter(s, *header, source, 'X', c.pel, c.row));
        const PagePels after = pagePels(bench);
        const int cellEnd = std::min(c.row + c.cellHeight, kPageRows);
        EXPECT_EQ(changedOutside(before, after, c.row, cellEnd), 0);
        if (!c.changes) {
            EXPECT_EQ(differences(before, after), 0);
        }
    }
}

// A source that counts how often it is asked for a byte after its end: on a real file each
// such ask goes to the disk again.
class CountingSource final : public SoftFontSource {
public:
    explicit CountingSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::uint8_t> next() override {
        const std::optional<std::uint8_t> b = bytes_.next();
        if (!b) ++pastEnd;
        return b;
    }
    bool seekTo(std::uint32_t offset) override { return bytes_.seekTo(offset); }
    std::uint32_t offset() const override { return bytes_.offset(); }
    int pastEnd = 0;

private:
    SoftFontBytes bytes_;
};

TEST(SoftFontTyping, AFileThatEndsInsideTheRasterIsNotReadAgainForEveryRow) {
    // The character claims 600 rows of 100 bytes (m = 60016) but the file ends after 16 raster
    // bytes. At pel 0, row 0, with the baseline and the top offset 0, raster row 0 lands on page
    // row 0 from byte 0: the 16 bytes there flip, every other pel stays, and once the end has
    // been met the 599 rows below it are placed blank without asking the file again.
    SoftFontPlan plan = cellPlan();
    plan.baseline = 0;
    plan.cellHeight = 600;
    FontBytes font = buildSoftFont(plan);
    const SoftGlyph g{'X', 0, 0, 800, 600, 40, test::distinctRaster(1, 16, 3)};
    test::putCharacter(font, g, 16 + 600 * 100);
    TypingBench bench;
    System& s = bench.system();
    patternPage(bench);
    PagePels expected = pagePels(bench);
    for (int b = 0; b < 16 * 8; ++b) {
        if ((g.raster[static_cast<std::size_t>(b / 8)] & (0x80 >> (b % 8))) != 0)
            expected[0][b] = !expected[0][b];
    }
    CountingSource source(font);
    const std::optional<SoftFontHeader> header = headerAfterOpening(source);
    ASSERT_TRUE(header);
    EXPECT_TRUE(typeSoftFontCharacter(s, *header, source, 'X', 0, 0));
    EXPECT_EQ(differences(pagePels(bench), expected), 0);
    EXPECT_LE(source.pastEnd, 1);
}

TEST(SoftFontTyping, OutlineFollowsThePointerAndStopsAtTheScreenEdges) {
    TypingBench bench;
    System& s = bench.system();
    bench.fillPage(0);
    refreshWindow(s);  // a black screen
    auto lit = [&] {
        int n = 0;
        for (int y = 0; y < 480; ++y) {
            for (int c = 0; c < 80; ++c) n += std::popcount(bench.screenByte(c, y));
        }
        return n;
    };
    s.pointer.pointerX = 100;
    s.pointer.pointerY = 50;
    drawSoftFontOutline(s, 3, 10);
    EXPECT_EQ(lit(), 2 * 24 + 2 * 8);           // top and bottom 24 pels, the sides between them
    EXPECT_EQ(bench.screenByte(12, 50), 0x0F);  // pels 100-103 of the top edge
    EXPECT_EQ(bench.screenByte(15, 55), 0x10);  // the right edge at pel 123
    drawSoftFontOutline(s, 3, 10);
    EXPECT_EQ(lit(), 0);
    // Off the right and bottom edges: only the top edge to the screen's edge and the left side.
    s.pointer.pointerX = 630;
    s.pointer.pointerY = 475;
    drawSoftFontOutline(s, 3, 10);
    EXPECT_EQ(lit(), 10 + 4);
    for (int y = 470; y < 480; ++y) EXPECT_EQ(bench.screenByte(0, y), 0) << y;
}

// READ "HP SOFT FONT" on a file of drive C, with the keys given; the page is erased by READ.
struct SoftFontRead {
    TypingBench bench;
    FileCommandSeams seams;

    explicit SoftFontRead(const FontBytes& font) {
        bench.writeFile("F.SFP", font);
        seams.pickFormat = [](System&, FileCommand) -> std::optional<std::size_t> {
            const auto list = formatList();
            const auto at = std::find_if(list.begin(), list.end(), [](const FormatChoice& c) {
                return c.label == "HP SOFT FONT";
            });
            return static_cast<std::size_t>(at - list.begin());
        };
        seams.pickFileName = [this](System&, std::string_view tag, BrowserMode) {
            EXPECT_EQ(tag, "SFP");
            return bench.open("F.SFP");
        };
    }
    // True when the read ended in view mode.
    bool run() {
        try {
            readCommand(bench.system(), seams);
        } catch (const AbortToView&) {
            return true;
        } catch (const test::NothingToRead&) {
        }
        return false;
    }
};

std::uint16_t key(char c) {
    return static_cast<std::uint16_t>(0x1E00 | static_cast<std::uint8_t>(c));
}

TEST(SoftFontTyping, ReadTypesSpacesBackspacesAndAdvancesUntilEsc) {
    SoftFontPlan plan = cellPlan();
    const SoftGlyph a = glyph('A', 0, 12, 14, 12, 64);  // advance 16 pels
    const SoftGlyph b = glyph('B', 1, 12, 12, 12, 52);  // 13 pels
    const SoftGlyph g = glyph('g', 0, 8, 10, 12, 44);   // 11 pels, a descender
    plan.glyphs = {g, b, a};
    SoftFontRead read(buildSoftFont(plan));
    System& s = read.bench.system();
    s.pointer.pointerX = 100;
    s.pointer.pointerY = 200;
    // B, Backspace, B: the second B takes the first away. There is no q.
    read.bench.keys({key('A'), 0x3920, key('B'), 0x0E08, key('B'), key('g'), key('q'), 0x011B});
    EXPECT_TRUE(read.run());

    PagePels expected(kPageRows, std::vector<bool>(kPageWidth));
    flipModel(expected, plan, a, 100, 200);
    const int afterSpace = 100 + 16 + 40 / 4;
    flipModel(expected, plan, g, afterSpace + 13, 200);
    // READ erased the page; the rows around the typing hold the characters only.
    EXPECT_EQ(differences(pagePels(read.bench), expected, 100, 300), 0);
    EXPECT_EQ(s.pointer.pointerX, afterSpace + 13 + 11);
    EXPECT_EQ(read.bench.tones(), "blop");  // for the q
    // The file's geometry is the cell: 16 pels and the shift byte, 20 rows.
    EXPECT_EQ(s.codec.fileRowBytes, 3);
    EXPECT_EQ(s.codec.fileRows, 20);
    EXPECT_EQ(s.files.currentFile, 0);
}

TEST(SoftFontTyping, KeysTypedAheadAreAllTyped) {
    // Every key is in the BIOS buffer before the first is placed: none may be taken by the
    // placement for itself, not even the Esc that ends the typing.
    SoftFontPlan plan = cellPlan();
    const SoftGlyph a = glyph('A', 0, 12, 8, 12, 32);
    plan.glyphs = {a};
    SoftFontRead read(buildSoftFont(plan));
    System& s = read.bench.system();
    s.pointer.pointerX = 16;
    s.pointer.pointerY = 30;
    read.bench.keys({key('A'), key('A'), key('A'), 0x011B});
    EXPECT_TRUE(read.run());
    PagePels expected(kPageRows, std::vector<bool>(kPageWidth));
    for (int i = 0; i < 3; ++i) flipModel(expected, plan, a, 16 + 8 * i, 30);
    EXPECT_EQ(differences(pagePels(read.bench), expected, 0, 100), 0);
}

TEST(SoftFontTyping, FilesThatAreNoSoftFontGiveTheHeaderError) {
    const FontBytes good = buildSoftFont(cellPlan());
    FontBytes shortDescriptor = {0x1B, ')', 's', '2', '0', 'W'};
    shortDescriptor.resize(40, 0);
    for (const FontBytes& file :
         {FontBytes{'P', 'K', 3}, FontBytes(good.begin(), good.begin() + 2), shortDescriptor}) {
        SoftFontRead read(file);
        read.bench.keys({0x1C0D});  // the key after the error panel
        EXPECT_TRUE(read.run());
        EXPECT_EQ(read.bench.system().codec.fileRows, 0);
    }
}

}  // namespace
}  // namespace talven
