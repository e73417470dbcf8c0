// The option commands, reached through the menu tree as a user picks them: the field
// each stores, the confirmation panel's title and value texts, and the commands that end with a
// normal return, a blip or a blop instead.

#include "ui/option_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"
#include "ui/menu_path.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::nodeAt;
using test::TestSystem;
using test::toneSequence;

// A system in VGA mode 12h whose screen texts are recorded.
struct Screen {
    TestSystem t;
    std::vector<std::string> trace;

    // The trace is set after the display starts and the speaker events are taken last, so neither
    // start-up texts nor start-up tones reach a test. The callback holds this, so a Screen must
    // stay where it was built: a copy's texts would still go to the first object's trace.
    Screen() {
        startUpDisplay(t.system(), 0x12);
        t.machine().setScreenTextTrace([this](int, int, std::span<const std::uint8_t> text) {
            trace.emplace_back(text.begin(), text.end());
        });
        t.machine().speaker().takeEvents();
    }
    System& system() { return t.system(); }
    // Looks within one recorded text at a time, so a part spread over two draws is not found. The
    // trace grows until a test clears it.
    bool shows(const std::string& part) const {
        for (const std::string& line : trace) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Takes the events away, so each call reports only the tones since the one before.
    std::string tones() { return toneSequence(t.machine().speaker().takeEvents()); }
};

// How a command came back: by an ordinary return, after which the menu stays, or by throwing
// EndCommand.
enum class Ending { Returned, EndCommand };

// Runs the leaf at `path` with `keys` waiting for it.
Ending runLeaf(Screen& screen, std::string_view path, std::vector<std::uint16_t> keys = {}) {
    const MenuNode* node = nodeAt(path);
    // The checks run left to right, so a missing node is never dereferenced. A wrong path records
    // a failure of its own, and the Returned that follows cannot make the test pass.
    if (node == nullptr || !node->isLeaf() || node->handler == nullptr) {
        ADD_FAILURE() << "no command at " << path;
        return Ending::Returned;
    }
    // Keys go in before the handler runs because the panel reads its key inside the handler. A
    // refused push is reported here rather than as a panel that gets no key.
    for (std::uint16_t k : keys) EXPECT_TRUE(screen.t.machine().keyboard().push(k));
    try {
        node->handler(screen.system());
    } catch (const EndCommand&) {
        return Ending::EndCommand;
    }
    return Ending::Returned;
}

// The value line and the title line of the setting-changed panel: "TO: " and the value in its
// 28-character field; the title in its 38-character field behind the frame's blank.
std::string valueField(std::string_view value) {
    // Cut first, then padded, so the result is 28 characters for short and long values alike. The
    // padding makes the match cover the whole field: "LPT1 selected" with more text after it would
    // not match. "Dot Application set to Negative XOR" becomes "Dot Application set to Negat".
    std::string field(value.substr(0, 28));
    field.resize(28, ' ');
    return "TO: " + field;
}
// Starting at the frame byte ties the match to the left edge of the box, so a title shifted by one
// blank fails.
std::string titleField(std::string_view title) {
    std::string field(title.substr(0, 38));
    field.resize(38, ' ');
    return "\xBA " + field;
}

using Field = std::function<int(const System&)>;
// The offset is captured by value because the reader outlives this call. It looks at the System
// only when called, after the command has run.
Field byteField(std::size_t offset) {
    return [offset](const System& s) { return int{s.settings.byteAt(offset)}; };
}
Field wordField(std::size_t offset) {
    return [offset](const System& s) { return int{s.settings.wordAt(offset)}; };
}

struct PanelCase {
    std::string_view path;
    std::string_view title;
    std::string_view value;
    Field field;
    int stored;
};

constexpr std::string_view kModel = " New Printer Driver Selected";
constexpr std::string_view kDot = "/ENVIRN/CONFIG/PRINTER/MODEL/DOT/";
constexpr std::string_view kLaser = "/ENVIRN/CONFIG/PRINTER/MODEL/LASER/";

std::string path(std::string_view prefix, std::string_view item) {
    return std::string(prefix) + std::string(item);
}

// Runs each command on one shared Screen and checks the stored value, the two panel lines, the
// ending by EndCommand and that the one key was used up. Zeroes are often stored after a non-zero
// value, such as ONE after TWO or breakpoint/0 after breakpoint/5, which shows that the command
// wrote them.
TEST(OptionCommands, EachStoresItsValueAndConfirmsWithItsTexts) {
    const Field model = wordField(Settings::kPrinterModel);
    // Parallel and serial ports share one number: LPT1 to LPT3 are 0 to 2, COM1 to COM3 are 3 to
    // 5.
    const Field port = wordField(Settings::kPrinterPort);
    // The baud values lie in bits 5 to 7 and the frame values in bits 0 to 4, so the two bytes
    // have no bit in common: 0xE0 for 9600 and 0x1A for EVEN,7,1.
    const Field baud = byteField(Settings::kSerialBaud);
    const Field frame = byteField(Settings::kSerialFrame);
    // Menu items count from 1, stored densities from 0: item 6 stores 5.
    const Field density = byteField(Settings::kPrintDensity);
    const Field negative = byteField(Settings::kPrintNegative);
    const Field strikes = byteField(Settings::kTwoStrikes);
    const Field quiet = byteField(Settings::kQuiet);
    const Field clean = byteField(Settings::kCleanMode);
    // The typing and drawing menus reach the same attribute, scale and font, so the rows mix paths
    // under /TYPE and /DRAW/TEXT.
    const Field attribute = wordField(Settings::kTextAttribute);
    const Field scale = wordField(Settings::kTextScale);
    const Field scanNegative = byteField(Settings::kScanNegative);
    const Field breakPoint = byteField(Settings::kBreakPoint);
    const Field font = [](const System& s) { return s.fonts.currentFont; };
    const Field width = [](const System& s) { return int{s.options.penWidth}; };
    const Field apply = [](const System& s) { return int{s.options.applyMode}; };
    const Field shift = [](const System& s) { return int{s.options.mandelColourShift}; };

    // Named strings rather than calls in the table: PanelCase keeps only a view, and a temporary
    // from path() would be gone before the loop reads it.
    const std::string dotIbm = path(kDot, "IBM"), dotEpson = path(kDot, "EPSON"),
                      dot8510 = path(kDot, "8510"), dotToshiba = path(kDot, "TOSHIBA"),
                      dotProprt = path(kDot, "PROPRT"), dot24 = path(kDot, "24PROPR"),
                      dotGemini = path(kDot, "GEMINI"), dotLq = path(kDot, "LQnnnn"),
                      hplj = path(kLaser, "HPLJ"), ricoh = path(kLaser, "RICOH"),
                      canon = path(kLaser, "CANONLB");
    // The three Negative methods are cut to the same 28 characters on the panel, so only the
    // stored 3, 4 or 5 tells their rows apart.
    const std::vector<PanelCase> cases = {
        {dotIbm, kModel, "  BJ80 or IBM graphics", model, 0},
        {dotEpson, kModel, "  Esc K (Epson etc.)", model, 3},
        {dot8510, kModel, "  C.Itoh 8051", model, 4},
        {dotToshiba, kModel, "  Toshiba P3x1", model, 6},
        {dotProprt, kModel, "  IBM Proprinter     ", model, 10},
        {dot24, kModel, "  IBM Pproprinter 24", model, 12},
        {dotGemini, kModel, "  GEMINI 10x or 15x", model, 7},
        {dotLq, kModel, "  EPSON LQ1000/LQ800", model, 13},
        {hplj, kModel, "Hewlett Packard LaserJet", model, 1},
        {ricoh, kModel, "  Ricoh LP4080R", model, 2},
        {canon, kModel, "  Canon LBP-8A2", model, 5},
        {"/ENVIRN/CONFIG/PRINTER/PORT/LPT/1", "  Parallel printer selected", "LPT1 selected", port,
         0},
        {"/ENVIRN/CONFIG/PRINTER/PORT/LPT/2", "  Parallel printer selected", "LPT2 selected", port,
         1},
        {"/ENVIRN/CONFIG/PRINTER/PORT/LPT/3", "  Parallel printer selected", "LPT3 selected", port,
         2},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/1", "    Serial printer selected", "COM1 selected", port,
         3},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/2", "    Serial printer selected", "COM2 selected", port,
         4},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/3", "    Serial printer selected", "COM3 selected", port,
         5},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/BAUD/1200", "         New Baud rate set", "1200 baud set",
         baud, 0x80},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/BAUD/2400", "         New Baud rate set", "2400 baud set",
         baud, 0xA0},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/BAUD/4800", "         New Baud rate set", "4800 baud set",
         baud, 0xC0},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/BAUD/9600", "         New Baud rate set", "9600 baud set",
         baud, 0xE0},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/PARITY/N,8,1", "   Initialization Parity Set",
         "Parity = NONE,8,1  ", frame, 0x03},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/PARITY/E,7,1", "   Initialization Parity Set",
         "Parity = EVEN,7,1  ", frame, 0x1A},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/PARITY/I,7,1", "   Initialization Parity Set",
         "Parity = IGNORE,7,1", frame, 0x02},
        // The texts of the stored values, not the printing description's density list, which is one
        // off.
        {"/ENVIRN/CONFIG/PRINTER/DENSITY/1", "  Printer Density Selected", "Lowest Print Density",
         density, 0},
        {"/ENVIRN/CONFIG/PRINTER/DENSITY/2", "  Printer Density Selected", "Medium Print Density",
         density, 1},
        {"/ENVIRN/CONFIG/PRINTER/DENSITY/3", "  Printer Density Selected", "High Print Density",
         density, 2},
        {"/ENVIRN/CONFIG/PRINTER/DENSITY/4", "  Printer Density Selected", "Higher Print Density",
         density, 3},
        {"/ENVIRN/CONFIG/PRINTER/DENSITY/5", "  Printer Density Selected",
         "Even Higher Print Density", density, 4},
        {"/ENVIRN/CONFIG/PRINTER/DENSITY/6", "  Printer Density Selected", "Highest Print Density",
         density, 5},
        {"/ENVIRN/CONFIG/PRINTER/NEGATE/POSIT", "  Print picture in negative",
         "Positive (inverse of screen)", negative, 0},
        {"/ENVIRN/CONFIG/PRINTER/NEGATE/NEGATE", "  Print picture in negative", "Negative (normal)",
         negative, 1},
        {"/ENVIRN/CONFIG/PRINTER/STRIKES/TWO", "Number of print head passes",
         "Two passes of print head", strikes, 1},
        {"/ENVIRN/CONFIG/PRINTER/STRIKES/ONE", "Number of print head passes",
         "One pass of print head", strikes, 0},
        {"/ENVIRN/CONFIG/BLIP/QUIET", "      TONE ON/OFF OPTION", " ***OFF***", quiet, 1},
        {"/ENVIRN/CONFIG/BLIP/ON", "      TONE ON/OFF OPTION", " ***ON****", quiet, 0},
        {"/ENVIRN/CONFIG/CLEAN/CLEAN", "   LEAVE/CLEAN OPTION", " **CLEAN**", clean, 1},
        {"/ENVIRN/CONFIG/CLEAN/LEAVE", "   LEAVE/CLEAN OPTION", " **LEAVE**", clean, 0},
        {"/TYPE/COLOR/W on B", " Set Typing Character Attribute", "Black on White", attribute, 1},
        {"/TYPE/COLOR/1-OR", " Set Typing Character Attribute", "White on Black - OR", attribute,
         2},
        {"/TYPE/COLOR/2-OR", " Set Typing Character Attribute", "Black on White - OR", attribute,
         3},
        {"/TYPE/COLOR/3-AND", " Set Typing Character Attribute", "White on Black - AND", attribute,
         4},
        {"/TYPE/COLOR/4-AND", " Set Typing Character Attribute", "Black on White - AND", attribute,
         5},
        {"/TYPE/COLOR/5-XOR", " Set Typing Character Attribute", "White on Black - XOR", attribute,
         6},
        {"/TYPE/COLOR/6-XOR", " Set Typing Character Attribute", "Black on White - XOR", attribute,
         7},
        {"/DRAW/TEXT/COLOR/B on W", " Set Typing Character Attribute", "White on Black", attribute,
         0},
        {"/TYPE/SCALE/HALF", "      Character scale set", "Scale set to HALF", scale, 0},
        {"/TYPE/SCALE/2", "      Character scale set", "Scale set to DOUBLE", scale, 2},
        {"/DRAW/TEXT/SCALE/4", "      Character scale set", "Scale set to QUAD", scale, 4},
        {"/TYPE/SCALE/1", "      Character scale set", "Scale set to NORMAL", scale, 1},
        {"/TYPE/FONT/1", "    Default Font Setting", "Font set to font #1", font, 1},
        {"/DRAW/TEXT/FONT/2", "    Default Font Setting", "Font set to font #2", font, 2},
        {"/TYPE/FONT/0", "    Default Font Setting", "Font set to font #0", font, 0},
        {"/SCAN/IX-12/DEFAULT/NEGATE/NEGATE", " Scanning Negative/Positive set ", "Negative       ",
         scanNegative, 1},
        {"/SCAN/PRINCTN/DEFAULT/NEGATE/POSIT", " Scanning Negative/Positive set ",
         "Positive       ", scanNegative, 0},
        {"/DRAW/WIDTH/1", "  Line Drawing Width set", "Width set to 1 pels", width, 1},
        {"/DRAW/WIDTH/5", "  Line Drawing Width set", "Width set to 5 pels", width, 5},
        {"/DRAW/WIDTH/8", "  Line Drawing Width set", "Width set to 8 pels", width, 8},
        {"/DRAW/APPLY/XOR", "   Dot Application method", "Dot Application set to XOR", apply, 1},
        {"/DRAW/APPLY/OR", "   Dot Application method", "Dot Application set to OR", apply, 2},
        // Longer than 28 characters: the panel cuts them.
        {"/DRAW/APPLY/NEG PU", "   Dot Application method", "Dot Application set to Negative Punch",
         apply, 3},
        {"/DRAW/APPLY/A-NEGX", "   Dot Application method", "Dot Application set to Negative XOR",
         apply, 4},
        {"/DRAW/APPLY/B-NEGO", "   Dot Application method", "Dot Application set to Negative Or",
         apply, 5},
        {"/DRAW/APPLY/PUNCH", "   Dot Application method", "Dot Application set to Punch", apply,
         0},
        {"/DRAW/MANDEL/COLOR/4", "      Color Shift Option", "Shift right 4", shift, 4},
        {"/DRAW/MANDEL/COLOR/1", "      Color Shift Option", "Shift right 1", shift, 1},
        {"/DRAW/MANDEL/COLOR/2", "      Color Shift Option", "Shift right 2", shift, 2},
        {"/DRAW/MANDEL/COLOR/3", "      Color Shift Option", "Shift right 3", shift, 3},
        {"/DRAW/MANDEL/COLOR/0", "      Color Shift Option", "No shift ", shift, 0},
        {"breakpoint/9", "WARNING, Use in debug mode only", "Break point 9 set", breakPoint, 9},
        {"breakpoint/1", "WARNING, Use in debug mode only", "Break point 1 set", breakPoint, 1},
        {"breakpoint/5", "WARNING, Use in debug mode only", "Break point 5 set", breakPoint, 5},
        {"breakpoint/0", "WARNING, Use in debug mode only", "Break points cleared", breakPoint, 0},
    };
    Screen screen;
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        // Without this a text from an earlier case could satisfy the checks below, as many rows
        // share a title.
        screen.trace.clear();
        // 0x1C0D is Enter, the key that the panel waits for before the command ends.
        EXPECT_EQ(runLeaf(screen, c.path, {0x1C0D}), Ending::EndCommand);
        EXPECT_EQ(c.field(screen.system()), c.stored);
        EXPECT_TRUE(screen.shows(valueField(c.value))) << valueField(c.value);
        EXPECT_TRUE(screen.shows(titleField(c.title))) << titleField(c.title);
        // A key left over would answer the panel of the next case.
        EXPECT_EQ(screen.t.machine().keyboard().waiting(), 0u);
    }
}

TEST(OptionCommands, PrinterModelsSetTheirHeadPins) {
    const std::vector<std::pair<std::string, int>> cases = {
        {path(kDot, "IBM"), 8},      {path(kDot, "EPSON"), 8},     {path(kDot, "8510"), 8},
        {path(kDot, "TOSHIBA"), 24}, {path(kDot, "PROPRT"), 8},    {path(kDot, "24PROPR"), 24},
        {path(kDot, "GEMINI"), 6},   {path(kDot, "LQnnnn"), 24},   {path(kLaser, "HPLJ"), 1},
        {path(kLaser, "RICOH"), 1},  {path(kLaser, "CANONLB"), 1},
    };
    Screen screen;
    for (const auto& [item, pins] : cases) {
        SCOPED_TRACE(item);
        // 99 is no model's pin count. IBM, EPSON and 8510 all give 8, so without the reset a model
        // that stored nothing would still pass on the value before it.
        screen.system().settings.setByteAt(Settings::kHeadPins, 99);
        runLeaf(screen, item, {0x1C0D});
        EXPECT_EQ(screen.system().settings.byteAt(Settings::kHeadPins), pins);
    }
}

// The tone comes after the new setting is stored, so the setting decides about its own
// confirmation: turning tones off is silent, turning them on is heard.
TEST(OptionCommands, TheConfirmationBlipsAfterTheKeyUnlessTonesAreNowOff) {
    Screen screen;
    runLeaf(screen, "/ENVIRN/CONFIG/BLIP/QUIET", {0x1C0D});
    EXPECT_EQ(screen.tones(), "");
    runLeaf(screen, "/ENVIRN/CONFIG/BLIP/ON", {0x1C0D});
    EXPECT_EQ(screen.tones(), "blip");
}

// The printer model picks the ending. The orientation is stored in either case, and neither way
// opens a panel, which is why no key is queued.
TEST(OptionCommands, OrientationBlipsAndStaysWithTheLaserJetAndEndsSilentlyOtherwise) {
    Screen screen;
    System& s = screen.system();
    // Model 1 is the LaserJet of the table above. Writing the setting directly avoids the model
    // command with its panel and blip.
    s.settings.setWordAt(Settings::kPrinterModel, 1);
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/CONFIG/PRINTER/ORIENT/LAND"), Ending::Returned);
    EXPECT_EQ(s.settings.byteAt(Settings::kPrintOrientation), 1);
    EXPECT_EQ(screen.tones(), "blip");

    s.settings.setWordAt(Settings::kPrinterModel, 3);  // Epson
    // PORTR comes first because LAND has already stored 1: going to 0 and back to 1 shows a real
    // change both times.
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/CONFIG/PRINTER/ORIENT/PORTR"), Ending::EndCommand);
    EXPECT_EQ(s.settings.byteAt(Settings::kPrintOrientation), 0);
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/CONFIG/PRINTER/ORIENT/LAND"), Ending::EndCommand);
    EXPECT_EQ(s.settings.byteAt(Settings::kPrintOrientation), 1);
    // Covers both Epson runs, as the blip before them was already taken.
    EXPECT_EQ(screen.tones(), "");
    EXPECT_TRUE(screen.trace.empty());
}

// Dither has no panel: nothing is drawn, no key is needed, and the handler returns. Switching off
// sounds the same blop as switching on, so only the option tells them apart.
TEST(OptionCommands, DitherBlopsAndTheMenuStays) {
    Screen screen;
    EXPECT_EQ(runLeaf(screen, "/DRAW/MANDEL/COLOR/DITHER/ON"), Ending::Returned);
    EXPECT_TRUE(screen.system().options.mandelDither);
    EXPECT_EQ(screen.tones(), "blop");
    EXPECT_EQ(runLeaf(screen, "/DRAW/MANDEL/COLOR/DITHER/F-Off"), Ending::Returned);
    EXPECT_FALSE(screen.system().options.mandelDither);
    EXPECT_EQ(screen.tones(), "blop");
    EXPECT_TRUE(screen.trace.empty());
}

TEST(OptionCommands, RangeIndicatorChangesSilentlyAndTheMenuStays) {
    Screen screen;
    // Checking the starting value first makes the step to Line a visible change.
    EXPECT_EQ(screen.system().options.rangeIndicator, RangeIndicator::Box);
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/CONFIG/RANGE/LINE"), Ending::Returned);
    EXPECT_EQ(screen.system().options.rangeIndicator, RangeIndicator::Line);
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/CONFIG/RANGE/BOX"), Ending::Returned);
    EXPECT_EQ(screen.system().options.rangeIndicator, RangeIndicator::Box);
    EXPECT_EQ(screen.tones(), "");
    EXPECT_TRUE(screen.trace.empty());
}

// Slots 3 and 4 start empty. Choosing one leaves the current and the remembered font as they were,
// draws nothing and returns, so the menu stays for another choice.
TEST(OptionCommands, AnEmptyFontSlotGivesThreeBlopsAndChangesNothing) {
    Screen screen;
    System& s = screen.system();
    s.fonts.currentFont = 2;
    s.fonts.rememberedFont = 2;
    for (std::string_view item : {"/TYPE/FONT/3", "/DRAW/TEXT/FONT/4"}) {
        SCOPED_TRACE(std::string(item));
        EXPECT_EQ(runLeaf(screen, item), Ending::Returned);
        EXPECT_EQ(screen.tones(), "blop blop blop");
        EXPECT_EQ(s.fonts.currentFont, 2);
        EXPECT_EQ(s.fonts.rememberedFont, 2);
    }
    EXPECT_TRUE(screen.trace.empty());

    // A slot filled by a font file is chosen like the built-in ones.
    std::vector<std::uint8_t> image(1 + 256 * 10, 0x18);
    // A font image is one byte for the character height, then that many bytes for each of 256
    // characters: 1 + 256 × 10 = 2561.
    image[0] = 10;
    // The slot has to be filled for the command below to succeed, so a failed load stops the test
    // here.
    ASSERT_TRUE(s.fonts.slots[3].load(image));
    EXPECT_EQ(runLeaf(screen, "/TYPE/FONT/3", {0x1C0D}), Ending::EndCommand);
    EXPECT_EQ(s.fonts.currentFont, 3);
    EXPECT_EQ(s.fonts.rememberedFont, 3);
    EXPECT_TRUE(screen.shows(valueField("Font set to font #3")));
}

// Calls the commands directly, since these values lie outside what the menu rows above pass: the
// models there end at 13, the widths start at 1 and the shifts end at 4. Without runLeaf each call
// needs its own key and its own check for EndCommand.
TEST(OptionCommands, ValuesFromElsewhereGiveAnEmptyValueAndNeverReadOutsideATable) {
    Screen screen;
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x1C0D));
    EXPECT_THROW(selectPrinterModel(screen.system(), 14), EndCommand);
    // Checked before the other two calls, because the trace is not cleared and a blank value from
    // a later panel would match as well.
    EXPECT_TRUE(screen.shows(valueField("")));
    // The number is stored although it has no text.
    EXPECT_EQ(screen.system().settings.wordAt(Settings::kPrinterModel), 14);
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x1C0D));
    EXPECT_THROW(selectPenWidth(screen.system(), 0), EndCommand);
    ASSERT_TRUE(screen.t.machine().keyboard().push(0x1C0D));
    EXPECT_THROW(selectColourShift(screen.system(), 200), EndCommand);
}

// Both commands end with EndCommand, so the page itself has to tell them apart. Byte 100 of band 0
// stands for the page.
TEST(OptionCommands, EraseYesErasesThePageAndNoLeavesIt) {
    Screen screen;
    PageStore& page = screen.t.page();
    page.primaryBand = 0;
    EXPECT_EQ(page.mapPrimary()[100], 0xA5);  // the test blocks start filled
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/ERASE/NO"), Ending::EndCommand);
    // Chosen again before each look, so that band 0 is read whichever band the command left
    // selected.
    page.primaryBand = 0;
    EXPECT_EQ(page.mapPrimary()[100], 0xA5);
    // Starts the view away from band 0, so that the 0 checked below is seen to come from the
    // erase.
    screen.system().display.viewBand = 1;
    EXPECT_EQ(runLeaf(screen, "/ENVIRN/ERASE/YES"), Ending::EndCommand);
    page.primaryBand = 0;
    EXPECT_EQ(page.mapPrimary()[100], 0x00);
    EXPECT_EQ(screen.system().display.viewBand, 0);
}

}  // namespace
}  // namespace talven
