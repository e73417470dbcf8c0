/*
 * Types small text files through the ASCII reader into a range of a prefilled page and compares
 * the result, cell by cell, with the glyphs of the current font. The bench sets the font and the
 * fill, writes the file and merges it at byte 2, row 5; the tests then read cells back relative to
 * that corner. The last test reads only the header and checks the size the reader derives from the
 * text.
 */
#include "draw/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/merge_read.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

constexpr int kEightRowFont = 1;
// Neither all clear nor all set, so a cell overwritten with blank or solid rows still differs from
// an untouched one.
constexpr std::uint8_t kUntouched = 0x5A;

const FormatEntry& ascii() {
    return formatEntry(FormatId::Ascii);
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A bench with the 8 × 8 font current and a page of kUntouched bytes.
class TextBench : public CodecBench {
public:
    TextBench() {
        system().fonts.currentFont = kEightRowFont;
        fillPage(kUntouched);
    }
    // The page bytes of the 8-pel cell at byte column `byte` of text line `line` in a range at
    // byte 2, row 5.
    Bytes cell(int byte, int line) {
        Bytes rows;
        // Cell (1, 1), for example, is byte 3 of rows 13 to 20.
        for (int r = 0; r < 8; ++r) rows.push_back(pageRow(5 + 8 * line + r)[2 + byte]);
        return rows;
    }
    Bytes glyph(char c) {
        // The cast keeps a char with its top bit set from becoming a negative glyph code.
        const auto g = system().fonts.slots[kEightRowFont].glyph(static_cast<std::uint8_t>(c));
        return Bytes(g.begin(), g.end());
    }
    bool typeInto(const Bytes& file, int widthBytes, int heightRows) {
        writeFile("T.TXT", file);
        return test::mergeInto(*this, ascii(), "T.TXT",
                               test::rangeOf(2, 5, widthBytes, heightRows));
    }
};

TEST(AsciiReader, EveryLineEndStartsTheNextLineAtTheLeftEdge) {
    // What each text gives, line by line ('.' an untouched cell).
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    };
    // LF CR counts as one line end, like CR LF, while two LFs leave a blank line between. After
    // the end-of-file character nothing more is typed, so the C stays off the page.
    const Case cases[] = {
        {"CR LF", "AB\r\nC\r\n", {"AB", "C."}},
        {"LF alone", "AB\nC\n", {"AB", "C."}},
        {"CR alone", "AB\rC\r", {"AB", "C."}},
        {"LF CR", "AB\n\rC", {"AB", "C."}},
        {"a blank line", "AB\r\n\r\nC", {"AB", "..", "C."}},
        {"two LFs", "AB\n\nC", {"AB", "..", "C."}},
        {"end-of-file character", "AB\x1A\r\nC", {"AB", ".."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBench bench;
        ASSERT_TRUE(bench.typeInto(text(c.file), 10, 100));
        for (std::size_t line = 0; line < c.lines.size(); ++line) {
            // Only the cells listed for a line are compared, so a '.' must be written out wherever
            // an untouched cell matters.
            for (std::size_t col = 0; col < c.lines[line].size(); ++col) {
                const char want = c.lines[line][col];
                EXPECT_EQ(bench.cell(static_cast<int>(col), static_cast<int>(line)),
                          want == '.' ? Bytes(8, kUntouched) : bench.glyph(want))
                    << "line " << line << " column " << col;
            }
        }
    }
}

TEST(AsciiReader, CharactersPastTheRangeAreSkippedToTheLineEnd) {
    TextBench bench;
    ASSERT_TRUE(bench.typeInto(text("ABCDEFG\r\nHI"), 3, 100));
    EXPECT_EQ(bench.cell(0, 0), bench.glyph('A'));
    EXPECT_EQ(bench.cell(2, 0), bench.glyph('C'));
    EXPECT_EQ(bench.cell(3, 0), Bytes(8, kUntouched));
    EXPECT_EQ(bench.cell(0, 1), bench.glyph('H'));
    EXPECT_EQ(bench.cell(1, 1), bench.glyph('I'));
}

TEST(AsciiReader, ALineTheRangeBottomWouldCutIsNotTyped) {
    TextBench bench;
    ASSERT_TRUE(bench.typeInto(text("A\r\nB\r\nC"), 3, 20));  // two whole lines of 8 rows
    EXPECT_EQ(bench.cell(0, 1), bench.glyph('B'));
    // The range covers rows 5 to 24 and the third line would need rows 21 to 28, so not even its
    // upper four rows may appear.
    for (int r = 21; r < 29; ++r) EXPECT_EQ(bench.pageRow(r)[2], kUntouched) << "row " << r;
}

TEST(AsciiReader, TextLongerThanOnePieceGoesOn) {
    // The first line is longer than the 32 KB piece the file is read in.
    TextBench bench;
    // The line end and YZ fall in the second piece, so skipping to the line end has to carry over
    // from one piece to the next.
    const std::string longLine(40000, 'x');
    ASSERT_TRUE(bench.typeInto(text(longLine + "\r\nYZ"), 4, 100));
    EXPECT_EQ(bench.cell(3, 0), bench.glyph('x'));
    EXPECT_EQ(bench.cell(4, 0), Bytes(8, kUntouched));
    EXPECT_EQ(bench.cell(1, 1), bench.glyph('Z'));
}

TEST(AsciiReader, TheGeometryIsTheSizeOfTheText) {
    struct Case {
        std::string file;
        std::uint16_t rowBytes, rows;
    };
    // The width is the longest line and the height 8 rows a line: DEFGH gives 5 and three lines
    // give 24. Blank lines at the end add nothing, so the second text has 16 rows.
    const Case cases[] = {
        {"ABC\r\nDEFGH\r\nI\r\n", 5, 24},
        {"one\nline\n\n\n", 4, 16},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TextBench bench;
        bench.writeFile("G.TXT", text(c.file));
        ASSERT_TRUE(bench.open("G.TXT"));
        ASSERT_TRUE(readFileHeader(bench.system(), ascii()));
        closeFile(bench.system());
        EXPECT_EQ(bench.system().codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(bench.system().codec.fileRows, c.rows);
    }
}

}  // namespace
}  // namespace talven
