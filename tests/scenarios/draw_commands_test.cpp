// Drawing in the running program: DRAW LINE and DRAW BOX through the menu keys, and Alt-L from
// view mode, with the page read back at the exit.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "app/engine.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;
using test::kDrawStrip;
using test::menuShown;
using namespace test::keys;

constexpr char kStartLine[] = "Move the pointer to the starting position";
constexpr char kEndLine[] = "Move the pointer to the ending position";

using Pel = std::pair<int, int>;

// The program on an erased page, the pointer at (128, 80) over the page's top left; at the exit
// the lit pels of the page's top 128 rows and 512 pels are recorded.
class DrawRun : public test::ScenarioRun {
public:
    DrawRun() {
        engine().setBeforeExit([this](System& s) {
            PageStore& page = s.page;
            for (int r = 0; r < 128; ++r) {
                page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
                const std::uint8_t* row =
                    page.mapPrimary() +
                    static_cast<std::size_t>(r % page.rowsPerBand()) * page.rowBytes();
                for (int x = 0; x < 512; ++x) {
                    if (((row[x / 8] << (x % 8)) & 0x80) != 0) lit_.emplace(x, r);
                }
            }
        });
        start();
    }
    const std::set<Pel>& finish() {
        EXPECT_EQ(quit(), 0) << engine().failure();
        return lit_;
    }

private:
    std::set<Pel> lit_;
};

// The segment from the pointer after Right and Down, (136, 82), to the anchor (128, 80), walked
// by hand: B plotted, A not, and the pels reached by the two row steps skipped.
const std::set<Pel> kSegment = {
    {136, 82}, {135, 82}, {134, 81}, {133, 81}, {132, 81}, {131, 81}, {130, 80}, {129, 80},
};

TEST(DrawScenario, LineAndBoxThroughTheMenuKeys) {
    DrawRun run;
    run.type("D");
    std::size_t mark = run.type("L");
    EXPECT_TRUE(drawnSince(run.engine(), mark, kStartLine));
    mark = run.press({kEnter, kRight, kDown, kEnter});
    EXPECT_TRUE(drawnSince(run.engine(), mark, kEndLine));
    run.press({kEsc});
    EXPECT_EQ(menuShown(run.engine()).strip, kDrawStrip);

    // BOX: the first corner two steps right of where the line ended, the second corner two
    // steps right and two down from there.
    mark = run.type("B");
    EXPECT_TRUE(drawnSince(run.engine(), mark, kStartLine));
    run.press({kRight, kRight, kEnter, kRight, kDown, kRight, kDown, kEnter});
    EXPECT_EQ(menuShown(run.engine()).strip, kDrawStrip);

    std::set<Pel> expected = kSegment;
    for (int x = 152; x <= 168; ++x) {
        for (int y = 82; y <= 86; ++y) {
            const bool edge = x == 152 || x == 168 || y == 82 || y == 86;
            if (edge && Pel(x, y) != Pel(152, 82)) expected.insert({x, y});
        }
    }
    EXPECT_EQ(run.finish(), expected);
}

TEST(DrawScenario, AltLDrawsALineFromViewMode) {
    DrawRun run;
    run.press({kEsc});  // the root menu's Esc: view mode
    const std::size_t mark = run.press({kAltL});
    EXPECT_TRUE(drawnSince(run.engine(), mark, kStartLine));
    run.press({kEnter, kDown, kRight, kEnter, kEsc});
    EXPECT_EQ(run.finish(), kSegment);
}

}  // namespace
}  // namespace talven
