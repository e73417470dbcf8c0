// The alteration list in the running program: IMAGE from the root menu and I in view mode open
// it, an operation brings it back with its entry highlighted, and Esc at an operation's first
// corner returns to the menu.

#include <gtest/gtest.h>

#include <vector>

#include "app/engine.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;
using test::kRootStrip;
using test::menuShown;
using namespace test::keys;

constexpr char kListTitle[] = "IMAGE ALTERATION";
constexpr char kFirstCorner[] = "Move the pointer to the upper left corner";
constexpr char kNegateHelp[] = "Make a negative image of the picture";
constexpr int kNegateEntry = 19;

// The program on drive C with its page's first rows recorded as it exits.
class ImageRun : public test::ScenarioRun {
public:
    ImageRun() {
        engine().setBeforeExit([this](System& s) {
            PageStore& page = s.page;
            rowBytes_ = page.rowBytes();
            for (int r = 0; r < 2; ++r) {
                page.primaryBand = 0;
                const std::uint8_t* row = page.mapPrimary() + r * page.rowBytes();
                rows_.emplace_back(row, row + page.rowBytes());
            }
        });
        start();
    }
    void finish() { quit(); }
    ~ImageRun() {
        if (!engine().finished()) finish();
    }
    int rowBytes() const { return rowBytes_; }
    const std::vector<std::vector<std::uint8_t>>& rows() const { return rows_; }

private:
    int rowBytes_ = 0;
    std::vector<std::vector<std::uint8_t>> rows_;
};

TEST(ImageList, AnOperationBringsTheListBackOnItsEntryAndEscAtTheFirstCornerLeavesIt) {
    ImageRun run;
    std::size_t mark = run.type("I");
    EXPECT_TRUE(drawnSince(run.engine(), mark, kListTitle));
    mark = run.type("N");  // the only name with N: NEGATE
    EXPECT_TRUE(drawnSince(run.engine(), mark, kNegateHelp));
    mark = run.press(kEnter);
    EXPECT_TRUE(drawnSince(run.engine(), mark, kFirstCorner));
    // F2: the whole page, negated; then the list again, NEGATE highlighted.
    mark = run.press(kF2);
    EXPECT_TRUE(drawnSince(run.engine(), mark, kListTitle));
    EXPECT_TRUE(drawnSince(run.engine(), mark, kNegateHelp));
    EXPECT_EQ(run.engine().system().picker.pickIndex, kNegateEntry);
    // NEGATE again, left at its first corner: no change, and the root menu with IMAGE.
    mark = run.press(kEnter);
    EXPECT_TRUE(drawnSince(run.engine(), mark, kFirstCorner));
    mark = run.press(kEsc);
    EXPECT_FALSE(drawnSince(run.engine(), mark, kListTitle));
    const test::MenuShown shown = menuShown(run.engine());
    EXPECT_EQ(shown.strip, kRootStrip);
    EXPECT_EQ(shown.highlighted, 3);
    run.finish();

    // The erased page negated once: white but for the last byte column, outside the range.
    ASSERT_EQ(run.rows().size(), 2u);
    for (const std::vector<std::uint8_t>& row : run.rows()) {
        ASSERT_EQ(static_cast<int>(row.size()), run.rowBytes());
        for (int c = 0; c + 1 < run.rowBytes(); ++c)
            ASSERT_EQ(row[static_cast<std::size_t>(c)], 0xFF) << c;
        EXPECT_EQ(row.back(), 0x00);
    }
}

TEST(ImageList, TheIKeyOfViewModeOpensTheListAndEscReturnsToViewMode) {
    ImageRun run;
    run.press(kEsc);  // the root menu's Esc: view mode
    std::size_t mark = run.type("i");
    EXPECT_TRUE(drawnSince(run.engine(), mark, kListTitle));
    // The list starts on the entry chosen last: none yet, so BFILL.
    EXPECT_TRUE(drawnSince(run.engine(), mark, "Fill a box with the current pattern"));
    mark = run.press(kEsc);
    EXPECT_FALSE(drawnSince(run.engine(), mark, kListTitle));
    // Still in view mode: I opens the list again.
    mark = run.type("i");
    EXPECT_TRUE(drawnSince(run.engine(), mark, kListTitle));
}

}  // namespace
}  // namespace talven
