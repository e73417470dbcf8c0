#include "display/view_moves.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "display/view_bench.h"
#include "ui/keys.h"

namespace talven {
namespace {

using test::NothingToRead;
using test::ViewBench;

constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kPgUp = 0x4900;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kCtrlPgUp = 0x8400;
constexpr std::uint16_t kCtrlPgDn = 0x7600;
constexpr std::uint16_t kCtrlLeft = 0x7300;
constexpr std::uint16_t kCtrlRight = 0x7400;
constexpr std::uint16_t kCtrlHome = 0x7700;
constexpr std::uint16_t kCtrlEnd = 0x7500;
constexpr std::uint8_t kLeftShift = 0x02;
constexpr std::uint8_t kRightShift = 0x01;

// Presses `code` `count` times into the buffer and acts on the one key event readKey makes
// of them (held keypad keys merge into one event).
void move(ViewBench& bench, std::uint16_t code, std::uint8_t shift = 0, int count = 1) {
    for (int i = 0; i < count; ++i) bench.keys({code}, shift);
    const KeyEvent key = readKey(bench.system());
    ASSERT_TRUE(viewMoveKey(bench.system(), key));
}

struct PageWidth {
    const char* what;
    int blocks;
    std::uint16_t rowBytes;
};
// The narrowest and the widest page; the screen is 80 bytes wide and 480 lines high.
constexpr std::array<PageWidth, 2> kWidths{{{"1024 pels", 3, 128}, {"8192 pels", 20, 1024}}};

TEST(ViewMoves, EachMovementKeyStepsAsItsShiftAndRepeatSay) {
    struct Case {
        const char* what;
        std::uint16_t code;
        std::uint8_t shift;
        int presses;
        int rows;
        int columns;
    };
    // A 2048-pel page: 256 bytes a row, 128 rows a band. Some steps cross a band boundary.
    const Case cases[] = {
        {"Left", kLeft, 0, 1, 0, -8},
        {"Left with Shift", kLeft, kLeftShift, 1, 0, -1},
        {"Left held", kLeft, 0, 3, 0, -24},
        {"Left held with Shift", kLeft, kRightShift, 3, 0, -1},
        {"Right", kRight, 0, 1, 0, 8},
        {"Right with Shift", kRight, kRightShift, 1, 0, 1},
        {"Right held", kRight, 0, 4, 0, 24},
        {"Up", kUp, 0, 1, -4, 0},
        {"Up with Shift", kUp, kLeftShift, 1, -1, 0},
        {"Up held", kUp, 0, 2, -16, 0},
        {"Up held with Shift", kUp, kLeftShift, 2, -1, 0},
        {"Down", kDown, 0, 1, 4, 0},
        {"Down with Shift", kDown, kRightShift, 1, 1, 0},
        {"Down held", kDown, 0, 5, 16, 0},
        {"PgUp", kPgUp, 0, 1, -64, 0},
        {"PgUp with Shift", kPgUp, kLeftShift, 1, -64, 0},
        {"PgDn held, across a band", kPgDn, 0, 3, 64, 0},
        {"Ctrl-PgUp, across a band", kCtrlPgUp, 0, 1, -112, 0},
        {"Ctrl-PgDn", kCtrlPgDn, 0, 1, 112, 0},
        {"Ctrl-Left", kCtrlLeft, 0, 1, 0, -80},
        {"Ctrl-Right", kCtrlRight, 0, 1, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench(20, 256);
        bench.placeWindow(1000, 90);
        move(bench, c.code, c.shift, c.presses);
        EXPECT_EQ(bench.windowRow(), 1000 + c.rows);
        EXPECT_EQ(bench.windowColumn(), 90 + c.columns);
        EXPECT_EQ(bench.speakerWords(), "");
        EXPECT_THROW(readKey(bench.system()), NothingToRead);  // the repeats were merged
    }
}

TEST(ViewMoves, HoldingDownGivesOneSixteenRowMovePerBatchOfRepeats) {
    ViewBench bench(20, 128);
    bench.placeWindow(100, 0);
    for (int batch : {5, 3, 2}) {
        for (int i = 0; i < batch; ++i) bench.keys({kDown});
        move(bench, kDown, 0, 0);
    }
    EXPECT_EQ(bench.windowRow(), 100 + 3 * 16);
    EXPECT_THROW(readKey(bench.system()), NothingToRead);
}

TEST(ViewMoves, SidewaysMovesStopAtTheMargins) {
    for (const PageWidth& w : kWidths) {
        SCOPED_TRACE(w.what);
        ViewBench bench(w.blocks, w.rowBytes);
        const int maxColumn = w.rowBytes - 80 - 1;

        // Right at the right limit: a blop, nothing moves.
        bench.placeWindow(10, maxColumn);
        move(bench, kRight);
        EXPECT_EQ(bench.speakerWords(), "blop");
        EXPECT_EQ(bench.windowRow(), 10);
        EXPECT_EQ(bench.windowColumn(), maxColumn);

        // Left from column 3: three one-byte steps, then the blop.
        bench.placeWindow(10, 3);
        move(bench, kLeft);
        EXPECT_EQ(bench.speakerWords(), "blop");
        EXPECT_EQ(bench.windowRow(), 10);
        EXPECT_EQ(bench.windowColumn(), 0);

        // The whole travel from the left margin, a byte at a time: the press that reaches the
        // last column blops, so the blops start at press maxColumn.
        bench.placeWindow(10, 0);
        int presses = 0;
        while (bench.speakerWords().empty() && presses < 2000) {
            move(bench, kRight, kLeftShift);
            ++presses;
        }
        EXPECT_EQ(presses, maxColumn);
        EXPECT_EQ(bench.windowColumn(), maxColumn);
        EXPECT_EQ(bench.windowRow(), 10);

        // End, then Right: the window is already at its right limit.
        move(bench, kEnd);
        EXPECT_EQ(bench.speakerWords(), "");
        move(bench, kRight);
        EXPECT_EQ(bench.speakerWords(), "blop");
        EXPECT_EQ(bench.display().viewBand, bench.display().scrollLimitBand);
        EXPECT_EQ(bench.display().viewOffset, bench.display().scrollLimitOffset);
    }
}

TEST(ViewMoves, A1024PelPageOnA640PelScreenHas47BytesOfTravel) {
    ViewBench bench(3, 128);
    move(bench, kEnd);
    EXPECT_EQ(bench.windowColumn(), 47);
    move(bench, kHome);
    EXPECT_EQ(bench.windowColumn(), 0);
}

TEST(ViewMoves, UpFromTheSecondRowOfTheFirstBandGoesToTheTopRowWithABlop) {
    for (const PageWidth& w : kWidths) {
        SCOPED_TRACE(w.what);
        ViewBench bench(w.blocks, w.rowBytes);
        bench.placeWindow(2, 5);
        move(bench, kUp);
        EXPECT_EQ(bench.speakerWords(), "blop");
        EXPECT_EQ(bench.windowRow(), 0);
        EXPECT_EQ(bench.windowColumn(), 5);
    }
}

TEST(ViewMoves, PgDnNearThePageEndStaysWithinTheScrollLimit) {
    struct Case {
        const char* what;
        PageWidth width;
        int row;
        int expectedRow;
        const char* tones;
    };
    // 1024 pels: 768 rows, the last window row is 768 - 480 - 1 = 287; from row 200 the step
    // crosses into the limit's band and the window moves up whole rows to 287. 8192 pels: 640
    // rows, 32 to a band; from row 156, in the limit's band already, the step is refused.
    const Case cases[] = {
        {"1024 pels, from the band before the limit", kWidths[0], 200, 287, ""},
        {"8192 pels, in the band of the limit", kWidths[1], 156, 156, "blop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench(c.width.blocks, c.width.rowBytes);
        bench.placeWindow(c.row, 10);
        move(bench, kPgDn);
        EXPECT_EQ(bench.speakerWords(), c.tones);
        EXPECT_EQ(bench.windowRow(), c.expectedRow);
        EXPECT_EQ(bench.windowColumn(), 10);
        const DisplayState& d = bench.display();
        EXPECT_TRUE(d.viewBand < d.scrollLimitBand ||
                    (d.viewBand == d.scrollLimitBand && d.viewOffset < d.scrollLimitOffset));
    }
}

TEST(ViewMoves, PositionKeys) {
    struct Case {
        const char* what;
        std::uint16_t code;
        bool magnified;
        int row;
        int column;
    };
    // 1024 pels, 768 rows: the normal limit is row 287 column 47; the magnified view shows 60
    // rows, so its limit is row 768 - 60 - 1 = 707.
    const Case cases[] = {
        {"Home", kHome, false, 0, 0},
        {"End", kEnd, false, 287, 47},
        {"Ctrl-Home keeps the column", kCtrlHome, false, 0, 20},
        {"Ctrl-End keeps the column", kCtrlEnd, false, 287, 20},
        {"End, magnified", kEnd, true, 707, 47},
        {"Ctrl-End, magnified", kCtrlEnd, true, 707, 47},
        {"Ctrl-Home, magnified", kCtrlHome, true, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewBench bench(3, 128);
        bench.display().magnified = c.magnified;
        bench.placeWindow(100, 20);
        move(bench, c.code);
        EXPECT_EQ(bench.windowRow(), c.row);
        EXPECT_EQ(bench.windowColumn(), c.column);
        EXPECT_EQ(bench.speakerWords(), "");
    }
}

}  // namespace
}  // namespace talven
