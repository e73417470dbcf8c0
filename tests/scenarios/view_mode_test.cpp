// View mode in the whole program: how it is entered and left, its tones, and the file name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/engine.h"
#include "core/system.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using app::Engine;
using test::ScenarioDir;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kF9 = 0x4300;
constexpr std::uint16_t kF10 = 0x4400;
constexpr std::uint16_t kAltQ = 0x1000;
constexpr char kGreeting[] = "Press the \"/\" key to return to menu";
constexpr char kRootStrip[] = "FILE    ENVIRN";

// The program on a VGA (640 × 480) with a page of conventional memory, started and taken from
// the root menu into view mode.
class ViewScenario {
public:
    ViewScenario() : engine_(config(dir_)) {
        engine_.start();
        EXPECT_TRUE(engine_.runToIdle());
        step(kEsc);
    }
    ~ViewScenario() {
        engine_.setExitWhenIdle(true);
        engine_.press(kAltQ);
        engine_.waitForExit();
    }

    Engine& engine() { return engine_; }

    // One key, then everything it leads to; returns the texts drawn and the tones heard.
    struct Effect {
        std::vector<app::TextLogLine> texts;
        std::string tones;

        bool drew(std::string_view prefix) const {
            return std::any_of(texts.begin(), texts.end(), [&](const app::TextLogLine& l) {
                return l.text.rfind(prefix, 0) == 0;
            });
        }
    };
    Effect step(std::uint16_t code) {
        const std::size_t before = engine_.textLog().size();
        engine_.machine().speaker().takeEvents();
        engine_.press(code);
        EXPECT_TRUE(engine_.runToIdle());
        Effect effect;
        const auto log = engine_.textLog();
        effect.texts.assign(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
        for (const auto& e : engine_.machine().speaker().takeEvents()) {
            if (e.frequencyHz != 750 && e.frequencyHz != 150) continue;
            if (!effect.tones.empty()) effect.tones += ' ';
            effect.tones += e.frequencyHz == 750 ? "blip" : "blop";
        }
        return effect;
    }

private:
    static platform::MachineConfig config(const ScenarioDir& dir) {
        platform::MachineConfig c;
        c.dos.drives = {platform::DriveMapping{'C', dir.path()}};
        c.clock = platform::ClockMode::Virtual;
        c.emsKB.reset();
        return c;
    }

    ScenarioDir dir_;
    Engine engine_;
};

TEST(ViewMode, GreetsBelowItsStartingLineAtTheLeftMargin) {
    ScenarioDir dir;
    platform::MachineConfig c;
    c.dos.drives = {platform::DriveMapping{'C', dir.path()}};
    c.clock = platform::ClockMode::Virtual;
    c.emsKB.reset();
    Engine engine(c);
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    engine.press(kEsc);
    ASSERT_TRUE(engine.runToIdle());
    const auto log = engine.textLog();
    const auto greeting = std::find_if(
        log.begin(), log.end(), [](const app::TextLogLine& l) { return l.text == kGreeting; });
    ASSERT_NE(greeting, log.end());
    EXPECT_EQ(greeting->x, 64);
    EXPECT_EQ(greeting->y, 32 + 14);  // one line of the 14-row font below y 32
    engine.setExitWhenIdle(true);
    engine.press(kAltQ);
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST(ViewMode, SlashAndF9BringTheRootMenuBack) {
    for (std::uint16_t code : {std::uint16_t{0x352F}, kF9}) {
        SCOPED_TRACE(code);
        ViewScenario view;
        const auto effect = view.step(code);
        EXPECT_TRUE(effect.drew(kRootStrip));
        EXPECT_EQ(effect.tones, "");
        // Esc at the root menu goes back to view mode.
        EXPECT_TRUE(view.step(kEsc).drew(kGreeting));
    }
}

TEST(ViewMode, EscBlipsBlopsAndStartsViewModeAfreshEnterOnlyBlipsAndBlops) {
    ViewScenario view;
    const auto esc = view.step(kEsc);
    EXPECT_EQ(esc.tones, "blip blop");
    EXPECT_TRUE(esc.drew(kGreeting));
    EXPECT_FALSE(esc.drew(kRootStrip));

    const auto enter = view.step(kEnter);
    EXPECT_EQ(enter.tones, "blip blop");
    EXPECT_FALSE(enter.drew(kGreeting));
    EXPECT_FALSE(enter.drew(kRootStrip));
}

TEST(ViewMode, F10OpensTheQuitMenuAndItsNoComesBackToViewMode) {
    ViewScenario view;
    const auto quit = view.step(kF10);
    EXPECT_TRUE(quit.drew("NO      YES"));
    EXPECT_TRUE(view.step(kEnter).drew(kGreeting));  // NO
    // Esc leaves the QUIT menu for view mode as well.
    view.step(kF10);
    EXPECT_TRUE(view.step(kEsc).drew(kGreeting));
    EXPECT_FALSE(view.engine().finished());
}

TEST(ViewMode, NShowsTheLastFileNameNearTheFootOfTheScreen) {
    ViewScenario view;
    constexpr char kName[] = "C:\\PICS\\HARBOUR.PCX";
    auto shown = [&](const ViewScenario::Effect& effect) {
        return std::count_if(effect.texts.begin(), effect.texts.end(),
                             [&](const app::TextLogLine& l) {
                                 return l.text == kName && l.x == 80 && l.y == 480 - 12;
                             });
    };
    // No file opened yet: N shows nothing.
    EXPECT_EQ(shown(view.step('n' | 0x3100)), 0);
    EXPECT_EQ(shown(view.step('n' | 0x3100)), 0);

    // The system waits for a key: give it a file name as if a file had been read.
    auto& name = view.engine().system().files.lastFileName;
    std::memcpy(name.data(), kName, sizeof kName);
    EXPECT_EQ(shown(view.step('N' | 0x3100)), 1);
    EXPECT_EQ(shown(view.step(kEnter)), 1);  // every redraw shows it
    EXPECT_EQ(shown(view.step(0x3100)), 0);  // Alt-N: off again
    EXPECT_EQ(shown(view.step(0x310E)), 1);  // Ctrl-N: on
}

}  // namespace
}  // namespace talven
