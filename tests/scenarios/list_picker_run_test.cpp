// The list pickers' edge cases in the running program, the lists opened from their menus:
// IMAGE for the alteration list, DRAW/SHADE for the fill patterns. What the highlight is on
// shows in the description line and in the picker's index.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr char kImageTitle[] = "IMAGE ALTERATION";
constexpr char kFillTitle[] = "COLOR FILL PATTERN";
constexpr char kFirstCorner[] = "Move the pointer to the upper left corner";
// The description line: pel (48, 5 lines) in the 14-line menu font of the VGA.
constexpr int kDescriptionX = 48;
constexpr int kDescriptionY = 5 * 14;

class PickerRun : public test::ScenarioRun {
public:
    PickerRun() { start(); }
    ~PickerRun() { quit(); }
    // The descriptions drawn from log entry `from` on, without their padding.
    std::vector<std::string> descriptions(std::size_t from) {
        std::vector<std::string> shown;
        const auto log = engine().textLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].x == kDescriptionX && log[i].y == kDescriptionY) {
                shown.push_back(test::rtrim(log[i].text));
            }
        }
        return shown;
    }
    std::string description() {
        const auto shown = descriptions(0);
        return shown.empty() ? std::string() : shown.back();
    }
    int highlighted() { return system().picker.pickIndex; }
};

TEST(ListPickerRun, EndOnTheFullAlterationListIsWidenAndLettersStepThroughTheLNames) {
    PickerRun run;
    std::size_t mark = run.type("I");
    ASSERT_TRUE(drawnSince(run.engine(), mark, kImageTitle));
    // From the top, L goes through the names that start with it, in order.
    mark = run.type("LLLl");
    EXPECT_EQ(run.descriptions(mark),
              (std::vector<std::string>{"Line by line eliminates all but new information",
                                        "Skew 1 vertical dot per horizonatal dot to left",
                                        "Skew 2 vertical dots for 1 horizontal dot to left",
                                        "Skew 1 vertical dot for 2 horizontal dots to left"}));
    EXPECT_EQ(run.highlighted(), 17);
    // 36 entries fill the grid: End is the last one, column 3, row 8.
    run.press(kEnd);
    EXPECT_EQ(run.highlighted(), 35);
    EXPECT_EQ(run.description(), "Expand image on the Horizontal Axis (make image fat)");
    run.press(kEsc);
}

TEST(ListPickerRun, FillPatternsRightIntoTheEmptyColumnAndTheHNames) {
    PickerRun run;
    std::size_t mark = run.type("DS");
    ASSERT_TRUE(drawnSince(run.engine(), mark, kFillTitle));
    EXPECT_EQ(run.description(), "Solid Black");
    // Right from BLACK is HERRING; the third column is empty, so Right again walks back to
    // the last row of the second, WHITE.
    run.press(kRight);
    EXPECT_EQ(run.highlighted(), 9);
    EXPECT_EQ(run.description(), "Fish Bone pattern");
    run.press(kRight);
    EXPECT_EQ(run.highlighted(), 17);
    EXPECT_EQ(run.description(), "Solid white");
    // H from WHITE wraps to HERRING and then cycles through the H names.
    mark = run.type("HHHHH");
    EXPECT_EQ(run.descriptions(mark),
              (std::vector<std::string>{"Fish Bone pattern", "Happy Faces", "Honeycomb",
                                        "Horizontal lines", "Fish Bone pattern"}));
    run.press(kEsc);
}

TEST(ListPickerRun, ThinChosenInTheAlterationListStartsTheFillPatternsOnTheirLast) {
    PickerRun run;
    run.type("I");
    run.press(kEnd);
    run.press(kUp, 5);
    EXPECT_EQ(run.description(), "Shrink image on the Horizontal Axis (make image narrow)");
    // THIN runs and asks for its range; Esc there leaves the list.
    std::size_t mark = run.press(kEnter);
    EXPECT_TRUE(drawnSince(run.engine(), mark, kFirstCorner));
    run.press(kEsc);
    EXPECT_EQ(run.engine().system().picker.lastPick, 30);
    // The fill pattern list has 18 entries: the highlight starts on WHITE, not past the end.
    mark = run.type("DS");
    ASSERT_TRUE(drawnSince(run.engine(), mark, kFillTitle));
    EXPECT_EQ(run.highlighted(), 17);
    ASSERT_FALSE(run.descriptions(mark).empty());
    EXPECT_EQ(run.descriptions(mark).front(), "Solid white");
    run.press(kEsc);
}

}  // namespace
}  // namespace talven
