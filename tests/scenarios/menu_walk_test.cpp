// Walking the menu tree in the running program: first letters, the arrows' wrap-around, Esc and
// F10, the three ways a command ends, and a keystroke stream from the command line (the menu tree's
// edge cases).

#include <gtest/gtest.h>

#include <fstream>

#include "app/engine.h"
#include "scenarios/menu_screen.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using app::Engine;
using test::drawnSince;
using test::menuShown;
using test::scenarioConfig;
using test::ScenarioDir;

// The arrows and F10 have no character, so their low byte is 0 and the tests send them by code
// through press() instead of spelling them in a type() string.
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kF10 = 0x4400;

// Items stand eight characters apart, so an item's number is its offset divided by 8: DRAW starts
// at character 32 and is item 4, QUIT at 64 and is item 8. menuShown() reports the highlight by
// the same numbers. The strip is compared without trailing padding.
constexpr char kRootStrip[] =
    "FILE    ENVIRN  PRINT   IMAGE   DRAW    TYPE    SCAN    VERSION QUIT";
constexpr char kDrawStrip[] =
    "LINE    ELLIPSE BOX     FILL    POINT   TEXT    SHADE   WIDTH   APPLY   MANDEL";
constexpr char kMandelStrip[] =
    "RANGE   PMAX    PMIN    QMAX    QMIN    ITER    MODULUS COLOR   GO      ZOOM";
constexpr char kConfigStrip[] = "VIRT    SCREEN  PRINTER KEEP    DISPLAY BLIP    RANGE   CLEAN";

// A running program whose menu the test walks.
class Walk {
public:
    // `dir_` is declared before `engine_`, so the directory exists when the configuration takes
    // its path, and it is removed only after the engine is destroyed. Swapping the two members
    // would break both.
    explicit Walk(std::string tail = "") : engine_(scenarioConfig(dir_, std::move(tail))) {
        engine_.start();
        EXPECT_TRUE(engine_.runToIdle());
        // Drops the sounds of the start, so that the first tones() call covers only what the test
        // itself caused.
        engine_.machine().speaker().takeEvents();
    }
    ~Walk() {
        // Set before Alt-Q is pressed, so that the program can run to its end from wherever the
        // test left it. The exit code is ignored here; a test that checks it runs its own Engine.
        engine_.setExitWhenIdle(true);
        engine_.press(0x1000);  // Alt-Q
        engine_.waitForExit();
    }
    Engine& engine() { return engine_; }
    // Types the keys and waits until the program waits again; returns where the log stood.
    std::size_t type(std::string_view keys) {
        const std::size_t mark = engine_.textLog().size();
        engine_.type(keys);
        EXPECT_TRUE(engine_.runToIdle());
        return mark;
    }
    // One key per call with a wait after it, so a test that repeats an arrow gets each step
    // handled on its own.
    std::size_t press(std::uint16_t code) {
        const std::size_t mark = engine_.textLog().size();
        engine_.press(code);
        EXPECT_TRUE(engine_.runToIdle());
        return mark;
    }
    // Searches back through the whole log rather than from a mark, so the result may predate the
    // last key if that key redrew nothing.
    test::MenuShown shown() { return menuShown(engine_); }
    // Taking the events uses them up: each call covers the sounds since the previous call, or
    // since the constructor.
    std::string tones() { return test::toneSequence(engine_.machine().speaker().takeEvents()); }

private:
    ScenarioDir dir_;
    Engine engine_;
};

TEST(MenuWalk, StartsAtTheRootWithFileHighlighted) {
    Walk walk;
    const auto shown = walk.shown();
    EXPECT_EQ(shown.strip, kRootStrip);
    EXPECT_EQ(shown.highlighted, 0);
    EXPECT_EQ(shown.help, "Load, save, merge, and list files");
}

TEST(MenuWalk, FirstLettersPickTheFirstMatchingItemFromTheLeft) {
    Walk walk;
    // Lower-case letters select as well: "d" opens DRAW, then "m" opens MANDEL.
    walk.type("dm");
    EXPECT_EQ(walk.shown().strip, kMandelStrip);
    // P: PMAX, not PMIN; it runs at once: its prompt, and the number typed goes to Pmax.
    std::size_t mark = walk.type("P");
    EXPECT_EQ(walk.shown().highlighted, 1);
    EXPECT_EQ(walk.shown().help, "Pmax - right bound of range in complex plane. (-2.5 to + 1)");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, " Pmax > "));
    walk.type("1");
    walk.press(kEnter);
    // A reference into the running system, so the QMAX checks further down see the new values
    // without fetching it again.
    const MandelState& m = walk.engine().system().mandel;
    EXPECT_EQ(m.pmax.integer, 1);
    // PMIN still at 0 shows that the number did not go to the other item starting with P.
    EXPECT_EQ(m.pmin.integer, 0);
    // The command returned: the MANDEL level stays, PMAX highlighted.
    EXPECT_EQ(walk.shown().strip, kMandelStrip);
    EXPECT_EQ(walk.shown().highlighted, 1);
    // Q: QMAX, not QMIN.
    mark = walk.type("Q");
    EXPECT_EQ(walk.shown().highlighted, 3);
    EXPECT_EQ(walk.shown().help, "Qmax - upper bound of range in complex plane. (-1 to + 1)");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, " Pmax > "));
    walk.type("2");
    walk.press(kEnter);
    EXPECT_EQ(m.qmax.integer, 2);
    EXPECT_EQ(m.qmin.integer, 0);
}

TEST(MenuWalk, InFileCRunsCheckAtOnce) {
    Walk walk;
    walk.type("F");
    const std::size_t mark = walk.type("C");
    EXPECT_EQ(walk.shown().highlighted, 5);
    EXPECT_EQ(walk.shown().help, "Check For Recognizeable file header");
    // CHECK opens the directory list for the file to look at.
    EXPECT_TRUE(drawnSince(walk.engine(), mark, "Use Up and Down Arrows"));
    // Rules out the panel that commands such as DRAW FILL show in place of doing their work.
    EXPECT_FALSE(drawnSince(walk.engine(), mark, test::kNotInstalledFirstLine));
}

TEST(MenuWalk, ArrowsWrapFromTheFirstItemToTheLastAndBack) {
    Walk walk;
    walk.press(kLeft);
    EXPECT_EQ(walk.shown().highlighted, 8);
    EXPECT_EQ(walk.shown().help, "Exit to operating system");
    walk.press(kRight);
    EXPECT_EQ(walk.shown().highlighted, 0);

    walk.type("F");
    // Five steps from item 0 reach item 5, the last of FILE; the sixth wraps to 0.
    for (int i = 0; i < 5; ++i) walk.press(kRight);
    EXPECT_EQ(walk.shown().highlighted, 5);
    walk.press(kRight);
    EXPECT_EQ(walk.shown().highlighted, 0);
    EXPECT_EQ(walk.shown().help, "Load a file from disk into the workspace");
    // Up and Down do nothing in menus; Enter selects the highlighted item.
    walk.press(0x4800);
    walk.press(0x5000);
    EXPECT_EQ(walk.shown().highlighted, 0);
}

TEST(MenuWalk, EscGoesBackOneLevelWithTheSubmenuItemHighlighted) {
    Walk walk;
    walk.type("ES");
    EXPECT_EQ(walk.shown().strip, "VIDEO   COLOR");
    walk.press(kEsc);
    EXPECT_EQ(walk.shown().strip, "CONFIG  SCREEN  MACROS  ERASE");
    // SCREEN is item 1 of ENVIRN, and ENVIRN is item 1 of the root, so both steps back expect 1.
    EXPECT_EQ(walk.shown().highlighted, 1);
    walk.press(kEsc);
    EXPECT_EQ(walk.shown().strip, kRootStrip);
    EXPECT_EQ(walk.shown().highlighted, 1);
}

TEST(MenuWalk, BlipOnConfirmsAndThenShowsTheConfigMenuWithBlipHighlighted) {
    Walk walk;
    // Quiet is forced first, so that finding it off after "O" proves that the command changed it.
    walk.engine().system().settings.setQuiet(true);
    walk.type("ECB");
    EXPECT_EQ(walk.shown().strip, "ON      QUIET");
    std::size_t mark = walk.type("O");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, "TO:  ***ON****"));
    EXPECT_TRUE(drawnSince(walk.engine(), mark, "      TONE ON/OFF OPTION"));
    EXPECT_FALSE(walk.engine().system().settings.quiet());
    walk.press(kEnter);
    EXPECT_EQ(walk.shown().strip, kConfigStrip);
    EXPECT_EQ(walk.shown().highlighted, 5);
    EXPECT_EQ(walk.shown().help, "Turn BLIP/BLOP sound off and on");
    // Nothing was taken since the constructor, so this covers the whole walk: the menu keys
    // pressed while quiet added no sound.
    EXPECT_EQ(walk.tones(), "blip");  // the panel's blip, now that tones are on
}

TEST(MenuWalk, DitherOnBlopsAndStaysInTheDitherMenu) {
    Walk walk;
    walk.type("DMCD");
    EXPECT_EQ(walk.shown().strip, "ON      F-Off");
    const std::size_t mark = walk.type("O");
    // Covers "DMCD" as well as "O": opening the four levels makes no sound.
    EXPECT_EQ(walk.tones(), "blop");
    EXPECT_TRUE(walk.engine().system().options.mandelDither);
    EXPECT_EQ(walk.shown().strip, "ON      F-Off");
    EXPECT_EQ(walk.shown().highlighted, 0);
    EXPECT_EQ(walk.shown().help, "Set dithering ON");
    // Unlike BLIP, this command shows no confirmation panel, so no key is needed before the next
    // letter.
    EXPECT_FALSE(drawnSince(walk.engine(), mark, "TO:"));
    walk.type("F");
    EXPECT_FALSE(walk.engine().system().options.mandelDither);
    EXPECT_EQ(walk.shown().highlighted, 1);
}

TEST(MenuWalk, EscAtTheRootAndQuitNoGoToViewMode) {
    Walk walk;
    std::size_t mark = walk.press(kEsc);
    EXPECT_TRUE(drawnSince(walk.engine(), mark, test::kViewModeGreeting));
    walk.type("/");
    EXPECT_EQ(walk.shown().strip, kRootStrip);
    walk.type("Q");
    EXPECT_EQ(walk.shown().strip, "NO      YES");
    EXPECT_EQ(walk.shown().help, "No, do not exit at this time");
    // The mark is taken anew, so the greeting drawn after the first Esc cannot satisfy the check
    // below.
    mark = walk.type("N");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, test::kViewModeGreeting));
}

TEST(MenuWalk, F10FromDeepInTheTreeGoesToViewMode) {
    Walk walk;
    walk.type("ECPP");
    EXPECT_EQ(walk.shown().strip, "LPT     COM");
    const std::size_t mark = walk.press(kF10);
    EXPECT_TRUE(drawnSince(walk.engine(), mark, test::kViewModeGreeting));
}

TEST(MenuWalk, QuitYesExits) {
    ScenarioDir dir;
    // Uses an Engine directly because Walk's destructor would press Alt-Q after the program had
    // already ended, and would drop the exit code.
    Engine engine(scenarioConfig(dir));
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    engine.type("QY");
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(engine.consoleOutput(), "\r\nThank you for using TALVEN\r\nThanks!\r\n");
}

TEST(MenuWalk, DrawFillShowsTheNotInstalledPanelAndClosesTheLevel) {
    Walk walk;
    walk.type("D");
    const std::size_t mark = walk.type("F");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, test::kNotInstalledFirstLine));
    EXPECT_EQ(walk.tones(), "blip blop blip");
    walk.press(kEnter);
    EXPECT_EQ(walk.shown().strip, kRootStrip);
    // The panel closes the DRAW level too, so the root is back with DRAW, item 4, highlighted;
    // PMAX, by contrast, leaves its level open.
    EXPECT_EQ(walk.shown().highlighted, 4);
}

TEST(MenuWalk, TheLettersECBFromTheCommandLineOpenTheBlipMenuAndOTurnsTonesOn) {
    ScenarioDir dir;
    Settings quiet;
    quiet.setQuiet(true);
    {
        // The inner block closes the stream, so the settings are on disk before the engine starts
        // and reads them.
        std::ofstream out(dir.path() / "CONFIG.TN", std::ios::binary);
        out.write(reinterpret_cast<const char*>(quiet.bytes().data()), Settings::kBytes);
    }
    Engine engine(scenarioConfig(dir, "ECB"));
    engine.start();
    ASSERT_TRUE(engine.runToIdle());
    EXPECT_EQ(menuShown(engine).strip, "ON      QUIET");
    EXPECT_EQ(menuShown(engine).help, "Turn ON the blip/blop");
    // Shows that the saved file was loaded; without it, the check that quiet is off after "O"
    // could pass for nothing.
    ASSERT_TRUE(engine.system().settings.quiet());
    const std::size_t mark = engine.textLog().size();
    engine.type("O");
    ASSERT_TRUE(engine.runToIdle());
    EXPECT_TRUE(drawnSince(engine, mark, "TO:  ***ON****"));
    EXPECT_FALSE(engine.system().settings.quiet());
    // No Alt-Q follows: once Enter has closed the panel, the program ends when it next waits for a
    // key.
    engine.setExitWhenIdle(true);
    engine.press(kEnter);
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST(MenuWalk, MacroEntryIsReachedThroughTheMacrosMenu) {
    Walk walk;
    const std::size_t mark = walk.type("EM3");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, "MACRO>> "));
    // While the macro is being entered, "F" and "R" are stored as text and do not pick menu items;
    // the carriage return ends the entry.
    walk.type("FR\r");
    EXPECT_TRUE(drawnSince(walk.engine(), mark, "TO: Use Alt-Number to start"));
    auto slot = walk.engine().system().settings.macroSlot(3);
    // The string is read up to the first zero byte, so this also checks that the slot ends right
    // after "FR", without the carriage return.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.data())), "FR");
}

}  // namespace
}  // namespace talven
