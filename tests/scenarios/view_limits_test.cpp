// The limits of view mode in the running program, on the narrowest and the widest page: the
// width command puts the window back at the page's start, End takes it to the last position
// (the last page row and byte column stay outside it), Right there is refused, and PgDn stops
// within the limit.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/engine.h"
#include "scenarios/menu_screen.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::drawnSince;

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kF10 = 0x4400;
constexpr int kScreenLines = 480;  // VGA 640 × 480, the default display
constexpr int kLineBytes = 80;

struct Window {
    long row = 0;
    long column = 0;
    bool operator==(const Window&) const = default;
};

class LimitsRun : public test::ScenarioRun {
public:
    LimitsRun() { start(); }
    ~LimitsRun() { quit(); }
    // One key and all it leads to; the tones it made.
    std::string press(std::uint16_t code) {
        engine().machine().speaker().takeEvents();
        ScenarioRun::press(code);
        return test::toneSequence(engine().machine().speaker().takeEvents());
    }
    // The window's top row and left byte column, from the position the program keeps.
    Window window() {
        const System& s = system();
        const long rowBytes = s.page.rowBytes();
        const long at = long{s.display.viewBand} * 32768 + s.display.viewOffset;
        return {at / rowBytes, at % rowBytes};
    }
    long pageRows() { return system().page.pageRows; }
    long rowBytes() { return system().page.rowBytes(); }
};

TEST(ViewLimits, EndRightAndPgDnStopAtTheLastWindowOnPagesOf1024And8192Pels) {
    struct Case {
        const char* keys;  // ENVIRN, CONFIG, VIRT and the width
        const char* confirmation;
        long rowBytes;
        long stopRow;  // where PgDn from the top stops
        const char* stopTones;
    };
    // 1024 pels, 5120 rows: the last window (row 4639, column 47) lies in band 18 at offset
    // 4015; from row 4639, column 0 (offset 3968) the step stays in the band and the window
    // goes back up whole rows to where it was, without a sound. 8192 pels, 640 rows: the last
    // window lies in band 4 at offset 32687; from row 144 (band 4, offset 16384) the step
    // would leave the band, and is refused.
    for (const Case c : {Case{"ECV1", "Virtual page size 1024", 128, 4639, ""},
                         Case{"ECV8", "Virtual page size 8192", 1024, 144, "blop"}}) {
        SCOPED_TRACE(c.confirmation);
        LimitsRun run;
        run.type("ECV4");  // first somewhere else, so that the window is away from the start
        run.press(kEnter);
        run.press(kF10);
        run.press(kEnd);
        ASSERT_NE(run.window(), (Window{0, 0}));

        run.type("/");  // back to the menus
        const std::size_t mark = run.type(c.keys);
        EXPECT_TRUE(drawnSince(run.engine(), mark, c.confirmation));
        run.press(kEnter);
        run.press(kF10);
        ASSERT_EQ(run.rowBytes(), c.rowBytes);
        EXPECT_EQ(run.window(), (Window{0, 0}));

        // The last window: the last page row and byte column lie outside it.
        const Window last{run.pageRows() - kScreenLines - 1, c.rowBytes - kLineBytes - 1};
        EXPECT_EQ(run.press(kEnd), "");
        EXPECT_EQ(run.window(), last);
        EXPECT_EQ(run.press(kRight), "blop");
        EXPECT_EQ(run.window(), last);

        // PgDn (16384 bytes) from the top until the window stops: never past the last window,
        // and the last step leaves it where it was.
        EXPECT_EQ(run.press(kHome), "");
        Window before;
        std::string tones;
        for (int i = 0; i < 200 && (i == 0 || !(run.window() == before)); ++i) {
            before = run.window();
            tones = run.press(kPgDn);
            EXPECT_LE(run.window().row, last.row);
        }
        EXPECT_EQ(run.window(), (Window{c.stopRow, 0}));
        EXPECT_EQ(tones, c.stopTones);
    }
}

}  // namespace
}  // namespace talven
