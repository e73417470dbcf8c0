/*
 * Checks adapter detection, the choice of mode at start-up and the mode set itself on virtual
 * cards. Start-up tries the stored code first and turns to detection when that code cannot be set,
 * then stores the code detection found. A mode set first checks for the adapter it needs; if that
 * fails it returns false and leaves state and card as they were. The tests therefore compare two
 * sides, the DisplayState and what the card reports or renders, with a new bench for each table
 * case.
 */
#include "display/display_modes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "display/display_fixture.h"
#include "display/display_setup.h"

namespace talven {
namespace {

using platform::Adapter;
using test::DisplayBench;

// Asks the card through its own int 10h handler, function 0Fh, which returns the current mode in
// AL. The answer does not depend on DisplayState, so it can confirm or contradict it.
std::uint8_t cardMode(DisplayBench& bench) {
    platform::Regs regs;
    regs.ax = 0x0F00;
    bench.video().int10(regs);
    return regs.al();
}

TEST(DetectAdapter, EachPersonalityYieldsItsCode) {
    struct Case {
        Adapter adapter;
        // Decides the result on the EGA, where 3 gives 10h and 7 gives 0Fh; the VGA gives 12h for
        // both.
        std::uint8_t startMode;
        std::uint8_t expected;
    };
    const std::array<Case, 9> cases{{
        {Adapter::Vga, 3, 0x12},
        {Adapter::Ega, 3, 0x10},
        {Adapter::Ega, 7, 0x0F},  // the EGA drives a monochrome monitor
        {Adapter::Cga, 3, 0x06},
        {Adapter::Hercules, 7, 0x43},
        {Adapter::Att, 3, 0x40},
        // Neither card answers any of the calls: they are found as the CGA they also are.
        {Adapter::Genius, 7, 0x06},
        {Adapter::Amdek, 3, 0x06},
        {Adapter::Vga, 7, 0x12},
    }};
    for (const Case& c : cases) {
        DisplayBench bench(c.adapter);
        // Changes the recorded start mode only, not the mode of the card, and must come before
        // detection runs.
        bench.system().start.startVideoMode = c.startMode;
        EXPECT_EQ(detectAdapter(bench.system()), c.expected)
            << adapterName(c.adapter) << " started in " << int{c.startMode};
    }
}

TEST(StartUpDisplay, StoredCodeSetsItsModeOrFallsBackToWhatDetectionFinds) {
    struct Case {
        const char* what;
        Adapter adapter;
        std::uint8_t stored;
        std::uint8_t modeCode;     // in force afterwards
        std::uint8_t storedAfter;  // the settings code: the detection's when it ran
        // lineBytes × 8 is the picture width in each case, as 90 × 8 = 720. bankLines × banks is
        // the height, as 87 × 4 = 348, except for codes 08h and C8h, whose pictures are taller
        // than the 512 and 400 lines given here.
        std::uint16_t segment, lineBytes, bankLines, banks;
        int pictureWidth, pictureHeight;  // what the card shows
    };
    const std::array<Case, 12> cases{{
        {"no code", Adapter::Vga, 0x00, 0x12, 0x12, 0xA000, 80, 480, 1, 640, 480},
        {"Video 7 leftover", Adapter::Vga, 0x05, 0x12, 0x12, 0xA000, 80, 480, 1, 640, 480},
        {"Everex leftover", Adapter::Vga, 0x70, 0x12, 0x12, 0xA000, 80, 480, 1, 640, 480},
        {"Genoa mode on a VGA", Adapter::Vga, 0x59, 0x59, 0x59, 0xA000, 90, 512, 1, 720, 512},
        {"Hercules absent", Adapter::Vga, 0x43, 0x12, 0x12, 0xA000, 80, 480, 1, 640, 480},
        {"VGA absent", Adapter::Cga, 0x12, 0x06, 0x06, 0xB800, 80, 100, 2, 640, 200},
        {"Olivetti absent", Adapter::Ega, 0x40, 0x10, 0x10, 0xA000, 80, 350, 1, 640, 350},
        {"EGA absent", Adapter::Hercules, 0x10, 0x43, 0x43, 0xB000, 90, 87, 4, 720, 348},
        {"Toshiba, no check", Adapter::Att, 0x74, 0x40, 0x74, 0xB800, 80, 100, 4, 640, 400},
        {"CGA four colours", Adapter::Cga, 0x04, 0x04, 0x04, 0xB800, 40, 100, 2, 320, 200},
        {"Genius", Adapter::Genius, 0x08, 0x08, 0x08, 0xA000, 91, 512, 1, 728, 1008},
        {"AMDEK two fields", Adapter::Amdek, 0xC8, 0xC8, 0xC8, 0xA000, 160, 400, 1, 1280, 800},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBench bench(c.adapter);
        // The code goes into the settings as well as into the call, so that the check of
        // storedAfter can tell a kept code from a replaced one.
        bench.system().settings.setDisplayCode(c.stored);
        startUpDisplay(bench.system(), c.stored);
        const DisplayState& d = bench.display();
        EXPECT_TRUE(d.geometrySet);
        EXPECT_EQ(d.modeCode, c.modeCode);
        EXPECT_EQ(d.screenSegment, c.segment);
        EXPECT_EQ(d.lineBytes, c.lineBytes);
        EXPECT_EQ(d.bankLines, c.bankLines);
        EXPECT_EQ(d.banks, c.banks);
        // Differs from modeCode for stored code 74h: its set-up leaves 40h in force, but it
        // succeeded without detection, so the settings keep 74h.
        EXPECT_EQ(bench.system().settings.displayCode(), c.storedAfter);
        const platform::RenderedFrame frame = bench.video().render();
        EXPECT_EQ(frame.width, c.pictureWidth);
        EXPECT_EQ(frame.height, c.pictureHeight);
    }
}

TEST(SetDisplayMode, StepsTheColourCountersBackAndSetsThePlanesInUse) {
    DisplayBench bench(Adapter::Vga);
    DisplayState& d = bench.display();
    // The counter is a byte and wraps: one step back from 0 gives FFh, and the second mode set
    // gives FEh.
    d.borderColour = 0;
    d.cgaPalette = 7;
    bench.system().settings.setColourPlanes(4);
    ASSERT_TRUE(setDisplayMode(bench.system(), kCga6, Check::None));
    EXPECT_EQ(d.borderColour, 0xFF);
    EXPECT_EQ(d.cgaPalette, 6);
    EXPECT_EQ(d.planesInUse, 1);  // a one-plane mode whatever the setting
    EXPECT_EQ(d.planeLimit, 1);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    EXPECT_EQ(d.borderColour, 0xFE);
    EXPECT_EQ(d.cgaPalette, 5);
    // The setting of 4 given before the first mode set was kept, and takes effect now that the
    // mode allows four planes.
    EXPECT_EQ(d.planesInUse, 4);
    EXPECT_EQ(d.planeLimit, 4);
    // The special set-ups leave the counters alone.
    setUpGenius(bench.system());
    EXPECT_EQ(d.borderColour, 0xFE);
    EXPECT_EQ(d.planesInUse, 1);

    // The Video 7 call leaves the low byte of its AX as the mode code.
    ASSERT_TRUE(setDisplayMode(bench.system(), kV60, Check::Vga));
    EXPECT_EQ(d.modeCode, 0x05);
    EXPECT_EQ(d.lineBytes, 94);
    // State and card use different numbers here: the state holds 05h while the card reports mode
    // 60h.
    EXPECT_EQ(cardMode(bench), 0x60);
}

// Each case pairs a card with a check it cannot pass.
TEST(SetDisplayMode, FailedCheckChangesNothing) {
    struct Case {
        Adapter adapter;
        const DisplayMode* mode;
        Check check;
    };
    const std::array<Case, 4> cases{{
        {Adapter::Ega, &kM12, Check::Vga},
        {Adapter::Cga, &kM10, Check::Ega},
        {Adapter::Vga, &kM40, Check::Olivetti},
        {Adapter::Hercules, &kM53, Check::Ega},
    }};
    for (const Case& c : cases) {
        DisplayBench bench(c.adapter);
        // Puts a working mode in force first, so that there is a real geometry and card mode for a
        // failed set to disturb.
        startUpDisplay(bench.system(), 0);
        // A copy, while `after` below is a reference to the live state; with two references the
        // comparison would always hold.
        const DisplayState before = bench.display();
        const std::uint8_t modeBefore = cardMode(bench);
        EXPECT_FALSE(setDisplayMode(bench.system(), *c.mode, c.check)) << adapterName(c.adapter);
        const DisplayState& after = bench.display();
        EXPECT_EQ(after.modeCode, before.modeCode);
        EXPECT_EQ(after.lineBytes, before.lineBytes);
        EXPECT_EQ(after.bankLines, before.bankLines);
        // Unchanged only if the counters are stepped after the adapter check has passed, not
        // before it.
        EXPECT_EQ(after.borderColour, before.borderColour);
        EXPECT_EQ(after.scrollLimitBand, before.scrollLimitBand);
        EXPECT_EQ(cardMode(bench), modeBefore);
    }
    // This bench skips start-up, so geometrySet is still false and must stay so: a failed set-up
    // may not claim a geometry.
    DisplayBench vga(Adapter::Vga);
    EXPECT_FALSE(setUpHercules(vga.system()));
    EXPECT_FALSE(vga.display().geometrySet);
}

TEST(SetDisplayMode, PlanarModesGetTheDefaultPalette) {
    // The BIOS gives mode 11h white for every colour but 0; the system loads its own palette.
    DisplayBench bench(Adapter::Vga);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM11, Check::Vga));
    // The low byte 02h selects the sequencer's map mask register and the high byte 01h enables
    // plane 0 alone. The 80h written next sets the top bit, the first pel.
    bench.system().machine.outWord(0x3C4, 0x0102);  // plane 0 only: colour 1
    bench.video().write(0xA000, 0, 0x80);
    const platform::RenderedFrame frame = bench.video().render();
    // The blue of colour 1 in the default palette; with the BIOS palette still loaded this pel
    // would be white.
    EXPECT_EQ(frame.pixels[0], 0x0000AAu);
}

}  // namespace
}  // namespace talven
