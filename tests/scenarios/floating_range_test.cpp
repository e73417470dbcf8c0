// The floating range in the running program: Del while the second corner is chosen lets the
// first corner follow the pointer at its distance, stopping at the page's left and top edges,
// and Del again anchors it. NEGATE of the alteration list shows on the page which range was
// taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kDel = 0x5300;
constexpr char kFirstCorner[] = "Move the pointer to the upper left corner";
constexpr char kSecondCorner[] = "Move the pointer to the lower right corner";
constexpr int kRows = 128;  // the page rows looked at, all in band 0 of a 1024-pel page

class FloatingRun : public test::ScenarioRun {
public:
    FloatingRun() {
        engine().setBeforeExit([this](System& s) {
            PageStore& page = s.page;
            rowBytes_ = page.rowBytes();
            page.primaryBand = 0;
            const std::uint8_t* band = page.mapPrimary();
            top_.assign(band, band + kRows * page.rowBytes());
        });
        start();
    }
    ~FloatingRun() {
        if (!engine().finished()) finish();
    }
    void finish() { quit(); }
    int rowBytes() const { return rowBytes_; }
    const std::vector<std::uint8_t>& top() const { return top_; }

private:
    int rowBytes_ = 0;
    std::vector<std::uint8_t> top_;
};

struct Box {
    int firstByte, lastByte, firstRow, lastRow;
};

TEST(FloatingRange, TheCornerFollowsThePointerStopsAtTheEdgesAndDelAnchorsItAgain) {
    FloatingRun run;
    std::size_t mark = run.type("IN");  // IMAGE, NEGATE
    mark = run.press({kEnter});
    ASSERT_TRUE(drawnSince(run.engine(), mark, kFirstCorner));

    // The pointer starts at pel 128, line 80: the first corner is byte 16, row 80. The second
    // corner goes 32 pels right and 16 lines down, then Del: the corner floats 32 pels and 16
    // rows away, and two steps right and two down take it to byte 18, row 84.
    mark = run.press({kEnter});
    ASSERT_TRUE(drawnSince(run.engine(), mark, kSecondCorner));
    run.press({kRight}, 4);
    run.press({kDown}, 8);
    run.press({kDel});
    run.press({kRight}, 2);
    run.press({kDown}, 2);
    run.press({kEnter});  // the range: bytes 18 to 21, rows 84 to 99

    // NEGATE again (the list came back on it). A first corner at byte 3, row 8; the pointer
    // 32 pels and 16 lines further; floating, four steps left and six up would put the corner
    // at pel -8 and row -4: it stays at byte 0 and row 0, now 24 pels and 12 rows from the
    // pointer. Del anchors it there and the pointer goes on to byte 6, line 16.
    mark = run.press({kEnter});
    ASSERT_TRUE(drawnSince(run.engine(), mark, kFirstCorner));
    run.press({kHome});
    run.press({kRight}, 3);
    run.press({kDown}, 4);
    run.press({kEnter});
    run.press({kRight}, 4);
    run.press({kDown}, 8);
    run.press({kDel});
    run.press({kLeft}, 4);
    run.press({kUp}, 6);
    run.press({kDel});
    run.press({kRight}, 3);
    run.press({kDown}, 2);
    run.press({kEnter});  // the range: bytes 0 to 5, rows 0 to 15
    run.finish();

    ASSERT_EQ(run.rowBytes(), 128);
    ASSERT_EQ(run.top().size(), static_cast<std::size_t>(kRows * 128));
    const Box negated[] = {{18, 21, 84, 99}, {0, 5, 0, 15}};
    int mismatches = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < 128; ++column) {
            bool inside = false;
            for (const Box& b : negated) {
                inside = inside || (column >= b.firstByte && column <= b.lastByte &&
                                    row >= b.firstRow && row <= b.lastRow);
            }
            const std::uint8_t expected = inside ? 0xFF : 0x00;
            if (run.top()[static_cast<std::size_t>(row * 128 + column)] != expected) {
                if (mismatches++ < 5) ADD_FAILURE() << "row " << row << ", byte " << column;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace talven
