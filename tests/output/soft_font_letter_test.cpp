/*
 * Saves page ranges as single soft font letters and checks the resulting files byte by byte, then
 * reads one back through the READ command. Each test fills a bench page, installs an Answer that
 * replies to the letter question, and calls saveRange with a range whose left and width are in
 * bytes and whose top and height are in rows. The expected file is a 31-byte header followed by
 * the raster rows. The last test puts a saved letter behind a font header, types it onto the page
 * and compares pels.
 */
#include "output/soft_font_letter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "core/unwinds.h"
#include "draw/soft_font_builder.h"
#include "draw/typing_bench.h"
#include "files/file_commands.h"
#include "files/format_registry.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

const FormatEntry& letter() {
    return formatEntry(FormatId::SoftFontLetter);
}

// Answers the letter question with `code` (nothing: Esc) and counts the questions.
struct Answer {
    explicit Answer(std::optional<std::uint8_t> c = std::nullopt) : code(c) {}
    std::optional<std::uint8_t> code;
    int asked = 0;
    std::string text;
    void install(System& s) {
        // The callback keeps a pointer to this Answer, so the object must stay alive and in place
        // for as long as a save may ask.
        s.codec.askCharacter = [this](System&, const CodecQuestion& q) {
            ++asked;
            text = q.text;
            return code;
        };
    }
};

Bytes text(const std::string& t) {
    return Bytes(t.begin(), t.end());
}

TEST(SoftFontLetterWriter, HeaderIsTheCharacterDownloadOfTheRange) {
    struct Case {
        const char* what;
        int left, top, width, rows;
        std::uint8_t code;
        std::string sequences;  // the escape sequences, bytes 0 to 14
        Bytes words;            // top offset, width, height, delta X (bytes 23 to 30)
    };
    // The W count is 16 descriptor bytes plus the raster: 16 + 2 x 20 = 56, written with four
    // digits. Words are high byte first and in pels, delta X in quarter pels: 100 bytes are 800
    // pels, 0x0320, and 3,200 quarters, 0x0C80. The top offset equals the row count.
    const Case cases[] = {
        {"2 bytes by 20 rows, the letter A",
         3,
         5,
         2,
         20,
         'A',
         "\x1b*c065E\x1b(s0056W",
         {0x00, 20, 0x00, 16, 0x00, 20, 0x00, 64}},
        {"one byte, code 255",
         0,
         0,
         1,
         1,
         255,
         "\x1b*c255E\x1b(s0017W",
         {0x00, 1, 0x00, 8, 0x00, 1, 0x00, 32}},
        {"code 7, 100 bytes by 99 rows: 9,916 bytes",
         10,
         1,
         100,
         99,
         7,
         "\x1b*c007E\x1b(s9916W",
         {0x00, 99, 0x03, 0x20, 0x00, 99, 0x0C, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        // 120 rows of 128 bytes hold the largest case, which reads rows 1 to 99 and bytes 10 to
        // 109.
        for (int r = 0; r < 120; ++r) {
            bench.setPageRow(r, test::streamBytes(128, static_cast<std::size_t>(r) * 128));
        }
        Answer answer(c.code);
        answer.install(bench.system());
        ASSERT_TRUE(test::saveRange(bench, letter(), "A.SFL",
                                    test::rangeOf(c.left, c.top, c.width, c.rows)));
        EXPECT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.text, "Enter the letter that this image represents:");

        Bytes want = text(c.sequences);
        // Format 4, no continuation, 14 more bytes, class bitmap, portrait, reserved, left 0.
        want.insert(want.end(), {4, 0, 14, 1, 0, 0, 0, 0});
        want.insert(want.end(), c.words.begin(), c.words.end());
        // 15 bytes of sequences, 8 fixed bytes and 8 bytes of words make 31; a slip in the table
        // stops here instead of showing as a raster mismatch.
        ASSERT_EQ(want.size(), kLetterHeaderBytes);
        // Rows follow each other without padding, cut from the page at the byte column left.
        for (int r = 0; r < c.rows; ++r) {
            const Bytes row = bench.pageRow(c.top + r);
            want.insert(want.end(), row.begin() + c.left, row.begin() + c.left + c.width);
        }
        EXPECT_EQ(bench.readFile("A.SFL"), want);
    }
}

TEST(SoftFontLetterWriter, EscOrNoAnswerWritesNothing) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "Esc" : "no question installed");
        CodecBench bench;
        Answer answer;
        if (installed) {
            answer.install(bench.system());
        } else {
            // A missing callback must end the save just as Esc does, with the aborted flag set and
            // no bytes in the file.
            bench.system().codec.askCharacter = nullptr;
        }
        EXPECT_FALSE(test::saveRange(bench, letter(), "E.SFL", test::rangeOf(0, 0, 2, 20)));
        EXPECT_TRUE(bench.system().codec.aborted);
        EXPECT_TRUE(bench.readFile("E.SFL").empty());
    }
}

TEST(SoftFontLetterWriter, CountsPastFourDigitsAreRefusedBeforeTheQuestion) {
    struct Case {
        const char* what;
        int width, rows;
        bool refused;
    };
    // One row separates the first two cases, so the limit is tested at exactly 9,999, the largest
    // count four digits can hold.
    const Case cases[] = {
        {"16 + 67 x 149 = 9,999 bytes", 67, 149, false},
        {"16 + 67 x 150 = 10,066 bytes", 67, 150, true},
        {"a whole page row, 10 rows: 10,256 bytes", 1024, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestSystemOptions options;
        // The 1,024-byte range needs a page row that wide; the other cases keep 128.
        options.rowBytes = c.width > 128 ? 1024 : 128;
        CodecBench bench(options);
        Answer answer('x');
        answer.install(bench.system());
        const bool saved =
            test::saveRange(bench, letter(), "R.SFL", test::rangeOf(0, 0, c.width, c.rows));
        EXPECT_EQ(saved, !c.refused);
        const Bytes file = bench.readFile("R.SFL");
        if (c.refused) {
            // A count of zero proves the order: the size is checked before the user is asked for a
            // letter.
            EXPECT_EQ(answer.asked, 0);
            EXPECT_TRUE(file.empty());
            EXPECT_EQ(bench.system().codec.refusal, std::string_view(kLetterTooLargeText));
        } else {
            EXPECT_EQ(file.size(), kLetterHeaderBytes + std::size_t(c.width) * c.rows);
            // The first sequence takes bytes 0 to 6 and the second starts at 7 with three lead
            // bytes, so the digits sit at 10 to 13 and the W at 14.
            EXPECT_EQ(std::string(file.begin() + 10, file.begin() + 15), "9999W");
            EXPECT_TRUE(bench.system().codec.refusal.empty());
        }
    }
}

TEST(SoftFontLetterWriter, ARangeBelowThePagesEndKeepsItsCountedBytes) {
    CodecBench bench;
    const int pageRows = bench.page().pageRows;
    // A nonzero fill tells real page rows from the blank ones added below the page.
    bench.fillPage(0xC3);
    Answer answer('B');
    answer.install(bench.system());
    ASSERT_TRUE(test::saveRange(bench, letter(), "P.SFL", test::rangeOf(0, pageRows - 2, 3, 6)));
    const Bytes file = bench.readFile("P.SFL");
    ASSERT_EQ(file.size(), kLetterHeaderBytes + 3 * 6);
    // The count covers the rows asked for, not the rows on the page: 16 + 3 x 6 = 34.
    EXPECT_EQ(std::string(file.begin() + 10, file.begin() + 15), "0034W");
    // The two page rows, then blank rows for the four below the page.
    const Bytes raster(file.begin() + kLetterHeaderBytes, file.end());
    Bytes want(6, 0xC3);
    want.resize(18, 0x00);
    EXPECT_EQ(raster, want);
}

// READ "HP SOFT FONT" of a font made of a font header and the saved letter, typing `code` at
// the pointer with the page erased by READ.
TEST(SoftFontLetterWriter, TheLetterTypesBackAsThePictureItWasSavedFrom) {
    constexpr int kWidth = 3;
    constexpr int kRows = 21;
    constexpr int kLeft = 7;
    constexpr int kTop = 30;
    test::TypingBench bench;
    System& s = bench.system();
    for (int r = 0; r < kRows; ++r) {
        bench.setPageRow(kTop + r, test::streamBytes(128, static_cast<std::size_t>(r) * 37));
    }
    // The picture is copied now because READ erases the page before the letter is typed.
    std::vector<Bytes> range;
    for (int r = 0; r < kRows; ++r) {
        const Bytes row = bench.pageRow(kTop + r);
        range.emplace_back(row.begin() + kLeft, row.begin() + kLeft + kWidth);
    }
    Answer answer('K');
    answer.install(s);
    ASSERT_TRUE(
        test::saveRange(bench, letter(), "K.SFL", test::rangeOf(kLeft, kTop, kWidth, kRows)));

    // The cell is the letter's: as wide and high as the range, its baseline at the bottom.
    test::SoftFontPlan plan;
    // These values have to agree with the saved letter's own header; the pitch is in quarter pels,
    // 4 x 24 = 96, like its delta X.
    plan.baseline = kRows;
    plan.cellWidth = 8 * kWidth;
    plan.cellHeight = kRows;
    plan.pitch = 4 * 8 * kWidth;
    test::FontBytes font = test::buildSoftFont(plan);
    const Bytes saved = bench.readFile("K.SFL");
    font.insert(font.end(), saved.begin(), saved.end());
    bench.writeFile("F.SFP", font);

    FileCommandSeams seams;
    // Finds the format by its label, so the test doesn't depend on its place in the list.
    seams.pickFormat = [](System&, FileCommand) -> std::optional<std::size_t> {
        const auto list = formatList();
        const auto at = std::find_if(list.begin(), list.end(), [](const FormatChoice& c) {
            return c.label == "HP SOFT FONT";
        });
        return static_cast<std::size_t>(at - list.begin());
    };
    seams.pickFileName = [&](System&, std::string_view, BrowserMode) {
        return bench.open("F.SFP");
    };
    // 101 is 12 x 8 + 5, so a raster byte puts its first three pels in one page byte and the other
    // five in the next.
    constexpr int kPel = 101;  // inside a byte: every raster byte lands on two page bytes
    constexpr int kRow = 200;
    s.pointer.pointerX = kPel;
    s.pointer.pointerY = kRow;
    // Both keys are queued before READ starts: K types the letter, and Esc then ends the typing,
    // which reaches the test as AbortToView.
    bench.keys({0x2500 | 'K', 0x011B});
    EXPECT_THROW(readCommand(s, seams), AbortToView);
    EXPECT_EQ(bench.tones(), "");  // the font had the letter
    // Typing moves the pointer by the letter's width: 101 + 24 = 125.
    EXPECT_EQ(s.pointer.pointerX, kPel + 8 * kWidth);

    int wrong = 0;
    // The window reaches 5 rows and 16 pels past the letter on each side, so stray pels around it
    // count as errors too.
    for (int y = kRow - 5; y < kRow + kRows + 5; ++y) {
        for (int x = kPel - 16; x < kPel + 8 * kWidth + 16; ++x) {
            const int rx = x - kPel;
            const int ry = y - kRow;
            const bool inside = rx >= 0 && rx < 8 * kWidth && ry >= 0 && ry < kRows;
            // The leftmost pel is the high bit: rx 10 reads byte 1 with mask 0x20. Testing inside
            // first keeps negative or too large indexes away from range.
            const bool want = inside && (range[ry][rx / 8] & (0x80 >> (rx % 8))) != 0;
            // wrong goes up only for a differing pel; the first five are reported singly, and the
            // total is checked after the loops.
            if (bench.pagePel(x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace talven
