/*
 * Runs the video list's rows and picker, the colour-plane command and the border and palette keys
 * on a test machine, then checks the display state, the BIOS mode and the texts drawn. A test
 * builds a bench for one adapter, brings the display to a known mode or to sentinel values, queues
 * the keys and makes the call. A row that is run leaves by AbortToView and the plane command by
 * EndCommand, so those calls sit inside EXPECT_THROW. Keys must be queued before the call, because
 * a read from an empty keyboard throws NothingToRead.
 */
#include "shell/display_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_fixture.h"
#include "display/display_modes.h"
#include "support/test_system.h"

namespace talven {
namespace {

using platform::Adapter;
using test::DisplayBench;

// A bench whose key reads fail loudly instead of waiting, with every screen text recorded.
struct CommandBench : DisplayBench {
    std::vector<std::string> texts;

    // The hooks go in after the base is built, so nothing drawn during its construction reaches
    // texts. The trace lambda holds this, so a bench must stay where it was constructed.
    explicit CommandBench(Adapter adapter) : DisplayBench(adapter) {
        system().machine.input().setIdleHook([](std::uint64_t) { throw test::NothingToRead{}; });
        system().machine.setScreenTextTrace([this](int, int, std::span<const std::uint8_t> text) {
            texts.emplace_back(text.begin(), text.end());
        });
    }
    // BIOS video function 0Fh returns the current mode in AL. This is the machine's own answer,
    // independent of DisplayState::modeCode, so a test can tell a changed record from a changed
    // screen.
    std::uint8_t biosMode() { return videoCall(system(), 0x0F00).al(); }
    // Searches inside one recorded text at a time, so a phrase drawn in two pieces is not found.
    // Texts pile up over the bench's life, and a match may come from an earlier command.
    bool shown(const std::string& part) const {
        for (const std::string& t : texts) {
            if (t.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

// A geometry no row sets, so that any change shows.
void placeSentinel(DisplayState& d) {
    // The colour counters start at 40h and 50h so that one step back reads 3Fh and 4Fh. Code 77h
    // also stands in the STB row, but no adapter passes that row's check.
    d.geometrySet = true;
    d.modeCode = 0x77;
    d.screenSegment = 0xB800;
    d.lineBytes = 33;
    d.bankLines = 44;
    d.banks = 2;
    d.planeLimit = 1;
    d.planesInUse = 1;
    d.borderColour = 0x40;
    d.cgaPalette = 0x50;
}

// None and Nothing are opposites: None lets any adapter through, Nothing refuses them all.
enum class Needs { None, Vga, Ega, Olivetti, Hercules, Nothing };

// A row's index in kRows is the number passed to runVideoRow, so the order matters. The name only
// labels failures and may repeat, as GENOA VGA does for three modes.
struct Row {
    const char* name;
    std::uint8_t code;
    Needs needs;
    bool tableMode;  // set through the mode table (steps the colour counters back)
};

// The video list row by row: the display-mode code each row leaves in force and the
// adapter it asks for.
const Row kRows[31] = {
    {"AMDEK", 0x88, Needs::None, false},
    {"ATI Prism", 0x5E, Needs::Vga, true},
    {"ATI VGA", 0x54, Needs::Vga, true},
    {"ATI VIP", 0x53, Needs::Ega, true},
    {"AT&T 6300", 0x40, Needs::Olivetti, true},
    {"CGA Med", 0x04, Needs::None, true},
    {"CGA High", 0x06, Needs::None, true},
    {"COMPAQ", 0x40, Needs::None, true},
    {"EGA Mono", 0x0F, Needs::Ega, true},
    {"EGA COLOR", 0x10, Needs::Ega, true},
    {"EV-673", 0x70, Needs::Vga, true},
    {"GEN 5200", 0x29, Needs::Vga, true},
    {"GENIUS", 0x08, Needs::None, false},
    {"GENOA VGA", 0x59, Needs::Ega, true},
    {"GENOA VGA", 0x73, Needs::Ega, true},
    {"GENOA VGA", 0x7C, Needs::Ega, true},
    {"HERC", 0x43, Needs::Hercules, false},
    {"LOGIX", 0x5E, Needs::Vga, true},
    {"MAXXON", 0x5B, Needs::Vga, true},
    {"MCGA", 0x11, Needs::Vga, true},
    {"NEC", 0x25, Needs::Ega, true},
    {"ORCHID", 0x29, Needs::Vga, true},
    {"PARADISE", 0x50, Needs::Ega, true},
    {"PARADISE", 0x58, Needs::Vga, true},
    {"STB", 0x77, Needs::Nothing, false},
    {"TOSH 3100", 0x40, Needs::None, true},
    {"TSENG", 0x50, Needs::Ega, true},
    {"VGA", 0x12, Needs::Vga, true},
    {"VIDEO 7", 0x05, Needs::Vga, true},
    {"VIDEO 7", 0x05, Needs::Vga, true},
    {"VIDEO 7", 0x05, Needs::Vga, true},
};

// An EGA need is also met by a VGA. The Vga, Olivetti and Hercules needs accept a single adapter
// each.
bool adapterHas(Adapter adapter, Needs needs) {
    switch (needs) {
        case Needs::None:
            return true;
        case Needs::Vga:
            return adapter == Adapter::Vga;
        case Needs::Ega:
            return adapter == Adapter::Vga || adapter == Adapter::Ega;
        case Needs::Olivetti:
            return adapter == Adapter::Att;
        case Needs::Hercules:
            return adapter == Adapter::Hercules;
        case Needs::Nothing:
            return false;
    }
    return false;
}

// A refused row throws AbortToView just as an accepted one does, so the exception alone proves
// nothing about the mode; the fields checked afterwards tell the two apart.
TEST(VideoList, EachRowChecksItsAdapterThenGoesToViewMode) {
    for (Adapter adapter :
         {Adapter::Vga, Adapter::Ega, Adapter::Cga, Adapter::Hercules, Adapter::Att}) {
        for (int row = 0; row < 31; ++row) {
            const Row& r = kRows[row];
            SCOPED_TRACE(std::string(platform::adapterName(adapter)) + " row " +
                         std::to_string(row) + " " + r.name);
            // A new bench for each pair of adapter and row keeps one row's mode from showing up in
            // the next row's result.
            CommandBench bench(adapter);
            DisplayState& d = bench.display();
            placeSentinel(d);
            const std::uint8_t biosBefore = bench.biosMode();
            EXPECT_THROW(runVideoRow(bench.system(), row), AbortToView);
            if (adapterHas(adapter, r.needs)) {
                EXPECT_EQ(d.modeCode, r.code);
                EXPECT_NE(d.lineBytes, 33);
                // The table's set-up steps both colour counters back; the special ones do not.
                EXPECT_EQ(d.borderColour, r.tableMode ? 0x3F : 0x40);
                // A table row takes 50h to 4Fh. AMDEK, GENIUS and HERC are set up outside the
                // table and leave 50h as it was.
                EXPECT_EQ(d.cgaPalette, r.tableMode ? 0x4F : 0x50);
            } else {
                // Nothing changes, not even the BIOS mode; no message either.
                EXPECT_EQ(d.modeCode, 0x77);
                EXPECT_EQ(d.lineBytes, 33);
                EXPECT_EQ(d.bankLines, 44);
                EXPECT_EQ(d.borderColour, 0x40);
                EXPECT_EQ(d.cgaPalette, 0x50);
                EXPECT_EQ(bench.biosMode(), biosBefore);
                EXPECT_TRUE(bench.texts.empty());
            }
        }
    }
}

TEST(VideoList, ModeFortyHexWithAndWithoutTheOlivettiCheck) {
    // COMPAQ (7) and TOSH 3100 (25) program mode 40h on any machine; AT&T 6300 (4) only where
    // the ROM carries the Olivetti text.
    struct Case {
        Adapter adapter;
        int row;
        bool set;
    };
    const Case cases[] = {
        {Adapter::Att, 4, true},  {Adapter::Att, 7, true},  {Adapter::Att, 25, true},
        {Adapter::Cga, 4, false}, {Adapter::Cga, 7, true},  {Adapter::Cga, 25, true},
        {Adapter::Vga, 4, false}, {Adapter::Vga, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::adapterName(c.adapter)) + " " + std::to_string(c.row));
        CommandBench bench(c.adapter);
        placeSentinel(bench.display());
        EXPECT_THROW(runVideoRow(bench.system(), c.row), AbortToView);
        EXPECT_EQ(bench.display().modeCode, c.set ? 0x40 : 0x77);
        if (c.set) {
            // Four banks of 100 lines make the 400 lines of the mode. The sentinel had 2 and 44,
            // so both values must have been written.
            EXPECT_EQ(bench.display().banks, 4);
            EXPECT_EQ(bench.display().bankLines, 100);
            // The cards that have the 640 × 400 mode are in it now.
            if (c.adapter != Adapter::Cga) {
                EXPECT_EQ(bench.biosMode(), 0x40);
            }
        }
    }
}

TEST(VideoList, ThePickerRunsTheChosenRowAndEscLeavesTheModeAlone) {
    CommandBench bench(Adapter::Vga);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    platform::Keyboard& kb = bench.system().machine.keyboard();
    // C goes from AMDEK to the first C row, CGA Med.
    kb.push(0x2E43);
    // Enter, as a BIOS key word: scan code 1Ch in the high byte, carriage return 0Dh in the low
    // byte. It picks the row that C has just reached.
    kb.push(0x1C0D);
    EXPECT_THROW(videoListCommand(bench.system()), AbortToView);
    EXPECT_EQ(bench.display().modeCode, 0x04);
    // The picker remembers the row by its index, and CGA Med is entry 5 of kRows counted from 0.
    EXPECT_EQ(bench.system().picker.lastPick, 5);
    EXPECT_TRUE(bench.shown("VIDEO CARD SELECTION"));

    // Esc makes the command return normally instead of throwing, and mode 04h from the first pick
    // stays in force.
    kb.push(0x011B);
    EXPECT_NO_THROW(videoListCommand(bench.system()));
    EXPECT_EQ(bench.display().modeCode, 0x04);
}

TEST(VideoList, ViewModeCgaKeysAreTheCgaRows) {
    CommandBench bench(Adapter::Vga);
    ASSERT_TRUE(setDisplayMode(bench.system(), kM12, Check::Vga));
    EXPECT_THROW(cgaHighRow(bench.system()), AbortToView);
    EXPECT_EQ(bench.display().modeCode, 0x06);
    EXPECT_EQ(bench.biosMode(), 0x06);
    EXPECT_THROW(cgaMedRow(bench.system()), AbortToView);
    EXPECT_EQ(bench.display().modeCode, 0x04);
    EXPECT_EQ(bench.biosMode(), 0x04);
}

TEST(ColourPlanes, FourPlanesOnlyWhereTheModeHasThem) {
    CommandBench bench(Adapter::Vga);
    System& s = bench.system();
    DisplayState& d = bench.display();
    platform::Keyboard& kb = s.machine.keyboard();
    ASSERT_TRUE(setDisplayMode(s, kCga6, Check::None));

    // Without a waiting key the idle hook would throw NothingToRead, and the EndCommand expected
    // below would not arrive.
    kb.push(0x1C0D);
    EXPECT_THROW(colourPlanesCommand(s, 4), EndCommand);
    EXPECT_EQ(s.settings.colourPlanes(), 4);
    // The command stores the setting at once, but the mode now in force has a single plane, so
    // planesInUse stays 1.
    EXPECT_EQ(d.planesInUse, 1);
    EXPECT_TRUE(bench.shown("TO:  4  planes "));
    EXPECT_TRUE(bench.shown("    EGA/VGA Color Planes"));

    // The next four-plane mode takes the setting.
    ASSERT_TRUE(setDisplayMode(s, kM12, Check::Vga));
    EXPECT_EQ(d.planesInUse, 4);

    // One plane again, and the window may now reach further down the page: 480 rows of 128
    // bytes and one screen line before the end of the three bands.
    kb.push(0x1C0D);
    EXPECT_THROW(colourPlanesCommand(s, 1), EndCommand);
    EXPECT_EQ(s.settings.colourPlanes(), 1);
    EXPECT_EQ(d.planesInUse, 1);
    // 98304 - 61440 - 80 - 1 = 36783, which is band 1, offset 4015.
    const std::int32_t limit = 3 * 32768 - 480 * 128 - 80 - 1;
    EXPECT_EQ(d.scrollLimitBand, limit / 32768);
    EXPECT_EQ(d.scrollLimitOffset, limit % 32768);
    EXPECT_TRUE(bench.shown("TO:  1  plane (no color)"));
}

// The mode set-up steps the counter back by one, so the next press lands on the old colour again:
// from n it goes to n - 1, the first F3 gives n and the second n + 1.
TEST(ColourKeys, F3AfterAModeChangeRepeatsTheLastBorderColour) {
    CommandBench bench(Adapter::Vga);
    System& s = bench.system();
    ASSERT_TRUE(setDisplayMode(s, kM12, Check::Vga));
    cycleBorder(s);
    cycleBorder(s);
    cycleBorder(s);
    const std::uint8_t lastColour = bench.display().borderColour;
    const std::uint32_t lastBorder = bench.video().render().border;
    // A border of 0 could match a screen whose border was never set, so the later comparison needs
    // a nonzero colour.
    ASSERT_NE(lastBorder, 0u);

    ASSERT_TRUE(setDisplayMode(s, kM10, Check::Ega));
    cycleBorder(s);
    EXPECT_EQ(bench.display().borderColour, lastColour);
    EXPECT_EQ(bench.video().render().border, lastBorder);
    cycleBorder(s);
    EXPECT_EQ(bench.display().borderColour, lastColour + 1);
    EXPECT_NE(bench.video().render().border, lastBorder);
}

TEST(ColourKeys, F4AfterAModeChangeRepeatsTheLastPalette) {
    CommandBench bench(Adapter::Vga);
    System& s = bench.system();
    // The first pel of the four-colour screen has colour 1, whose shade the palette picks.
    auto firstPel = [&] {
        // Four-colour CGA bytes hold two bits a pel, highest first: 40h is 01 00 00 00, so the
        // first pel has colour 1. The byte is written on every call because a mode set in between
        // may clear it.
        bench.video().write(0xB800, 0, 0x40);
        return bench.video().render().pixels.at(0);
    };
    ASSERT_TRUE(setDisplayMode(s, kCga4, Check::None));
    cyclePalette(s);
    const std::uint32_t even = firstPel();
    cyclePalette(s);
    const std::uint32_t odd = firstPel();
    ASSERT_NE(even, odd);

    // Setting the same mode again also steps the palette counter back, so the next press repeats
    // odd and the one after it returns to even.
    ASSERT_TRUE(setDisplayMode(s, kCga4, Check::None));
    cyclePalette(s);
    EXPECT_EQ(firstPel(), odd);
    cyclePalette(s);
    EXPECT_EQ(firstPel(), even);
}

}  // namespace
}  // namespace talven
