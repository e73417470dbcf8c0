// ENVIRN CONFIG DISPLAY: the configuration panel's fourteen lines with every value text, values
// no command produces, and the panel as it goes onto the screen.

#include "ui/config_panel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::TestSystem;

// std::getline drops the newline, and a newline at the very end adds no empty line, so text with
// or without one gives the same vector. Blanks at the end of a line stay and count in the
// comparisons.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line of the template: `text` at column 0 and the given pieces at their columns, blank
// padded to 49 characters.
std::string at(std::vector<std::pair<std::size_t, std::string>> pieces) {
    // replace() overwrites as many characters as it puts in, so the line stays 49 long while each
    // piece ends by column 49. The page width text just fits: "Virtual page size 1024" is 22
    // characters from column 27 and ends at 49. A longer piece would lengthen the line, and a
    // column past 49 throws.
    std::string line(49, ' ');
    for (const auto& [column, text] : pieces) line.replace(column, text.size(), text);
    return line;
}

// One character longer than the other lines, so this rule sets the width of the framed panel.
const std::string kTopRule(50, '\xC4');
const std::string kMiddleRule(49, '\xC4');

// Value texts in the order the panel shows them. As they are all strings, an initializer list in
// the wrong order still compiles; members left out are empty and leave their fields blank.
struct Values {
    std::string model, port, density, parity, baud, negative, video, width, breakPoint, attribute,
        scale;
};

// The titles in the first and third lines carry no padding, while the tenth line goes through at()
// and is 49 characters wide. The comparison is exact, so that difference has to be kept.
std::vector<std::string> expectedPanel(const Values& v) {
    return {
        "           CONFIGURATION OPTIONS DISPLAY",
        kTopRule,
        "        Printer Setup Information",
        at({{0, "Printer Model:"}, {18, v.model}}),
        at({{0, "Printer Port:"}, {18, v.port}}),
        at({{0, "Printer Density:"}, {18, v.density}}),
        at({{0, "Parity:"}, {8, v.parity}, {30, "Baud:"}, {36, v.baud}}),
        at({{0, "Negative/Positive:"}, {18, v.negative}}),
        kMiddleRule,
        at({{0, "         Miscellaneous Options"}}),
        at({{0, "Video Mode:"}, {12, v.video}, {16, "Page width:"}, {27, v.width}}),
        at({{0, "Breakpoint:"}, {12, v.breakPoint}}),
        at({{0, "Type Attribute:"}, {17, v.attribute}}),
        at({{0, "Character Scale:"}, {17, v.scale}}),
    };
}

// No setting is written here, so the panel shows what a new TestSystem holds once the display is
// started. The trailing blanks of the parity and baud texts can't be told from the template's own
// padding.
TEST(ConfigurationPanel, DefaultsShowTheFirstTextOfEachTable) {
    TestSystem t;
    startUpDisplay(t.system(), 0x12);
    const Values v{"  BJ80 or IBM graphics",
                   "LPT1 selected",
                   "Lowest Print Density",
                   "Parity not set     ",
                   "Not set      ",
                   "Negative (normal)",
                   "12",
                   "Virtual page size 1024",
                   "Break points cleared",
                   "White on Black",
                   "Scale set to NORMAL"};
    EXPECT_EQ(linesOf(configurationPanelText(t.system())), expectedPanel(v));
}

TEST(ConfigurationPanel, EveryFieldShowsTheTextOfItsValue) {
    TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x12);
    s.display.modeCode = 0xC8;  // upper-case hexadecimal digits
    s.settings.setWordAt(Settings::kPrinterModel, 1);
    s.settings.setWordAt(Settings::kPrinterPort, 4);
    s.settings.setByteAt(Settings::kPrintDensity, 4);
    s.settings.setByteAt(Settings::kSerialFrame, 0x1A);
    s.settings.setByteAt(Settings::kSerialBaud, 0xE0);
    s.settings.setByteAt(Settings::kPrintNegative, 0);
    // The panel gives this width in pels, eight to a byte: 512 * 8 = 4096.
    s.settings.setRowBytes(512);
    s.settings.setBreakPoint(7);
    s.settings.setTextAttribute(5);
    s.settings.setTextScale(4);
    const Values v{"Hewlett Packard LaserJet",
                   "COM2 selected",
                   "Even Higher Print Density",
                   "Parity = EVEN,7,1  ",
                   "9600 baud set",
                   "Positive (inverse of screen)",
                   "C8",
                   "Virtual page size 4096",
                   "Break point 7 set",
                   "Black on White - AND",
                   "Scale set to QUAD"};
    EXPECT_EQ(linesOf(configurationPanelText(s)), expectedPanel(v));

    // A shorter text after a longer one shows only itself.
    s.settings.setWordAt(Settings::kPrinterModel, 2);
    // Index 3 is the printer model line. The new text is 15 characters against 24 before, so a
    // leftover tail would show from column 33 on.
    EXPECT_EQ(linesOf(configurationPanelText(s))[3],
              at({{0, "Printer Model:"}, {18, "  Ricoh LP4080R"}}));
}

TEST(ConfigurationPanel, ModelsWithoutAMenuItemShowTheirTexts) {
    TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x12);
    const std::vector<std::pair<int, std::string>> cases = {
        {8, "  Okidata 92 or 93"}, {9, "  Centronix Model 354"}, {11, "  NEC Pinwriter P6/P7"}};
    for (const auto& [model, text] : cases) {
        s.settings.setWordAt(Settings::kPrinterModel, static_cast<std::uint16_t>(model));
        EXPECT_EQ(linesOf(configurationPanelText(s))[3], at({{0, "Printer Model:"}, {18, text}}));
    }
}

TEST(ConfigurationPanel, ValuesNoCommandProducesShowNotSetOrAnEmptyField) {
    TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x12);
    // The first round uses small numbers that have no text, the second the largest a field can
    // hold: 0xFFFF for words, 0xFF for bytes. A range check made on signed numbers would take
    // 0xFFFF for -1 and let it through.
    for (const std::uint16_t big : {std::uint16_t{14}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(big);
        s.settings.setWordAt(Settings::kPrinterModel, big);
        s.settings.setWordAt(Settings::kPrinterPort, big == 14 ? 6 : big);
        s.settings.setByteAt(Settings::kPrintDensity, big == 14 ? 6 : 0xFF);
        s.settings.setByteAt(Settings::kSerialFrame, 0x07);
        s.settings.setByteAt(Settings::kSerialBaud, 0x60);
        s.settings.setByteAt(Settings::kPrintNegative, 2);
        // 1000 * 8 would be 8000, yet the panel says 8192: a width it does not know gets a fixed
        // text, not a product.
        s.settings.setWordAt(Settings::kRowBytes, 1000);
        s.settings.setBreakPoint(big == 14 ? 10 : 0xFF);
        s.settings.setTextAttribute(big == 14 ? 8 : big);
        s.settings.setTextScale(3);
        const Values v{
            "", "", "", "Parity not set     ", "Not set      ", "", "12", "Virtual page size 8192",
            "", "", ""};
        EXPECT_EQ(linesOf(configurationPanelText(s)), expectedPanel(v));
    }
}

TEST(ConfigurationPanel, ShownFramedAtSixtyFourThirtyTwoThenAKeyABlipAndTheCommandEnds) {
    TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x12);
    struct Traced {
        int x, y;
        std::string text;
    };
    std::vector<Traced> trace;
    t.machine().setScreenTextTrace([&](int x, int y, std::span<const std::uint8_t> text) {
        trace.push_back({x, y, std::string(text.begin(), text.end())});
    });
    // Empties the speaker of whatever start-up left there, so that the tones compared below come
    // from showSettings alone.
    t.machine().speaker().takeEvents();
    // The key has to be queued before the call, because showSettings reads one before it ends and
    // nothing else could supply it.
    ASSERT_TRUE(t.machine().keyboard().push(0x1C0D));
    EXPECT_THROW(showSettings(s), EndCommand);
    EXPECT_EQ(test::toneSequence(t.machine().speaker().takeEvents()), "blip");
    EXPECT_EQ(t.machine().keyboard().waiting(), 0u);
    ASSERT_EQ(trace.size(), 16u);  // the frame and fourteen lines
    for (std::size_t i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(trace[i].x, 64);
        EXPECT_EQ(trace[i].y, 32 + 14 * static_cast<int>(i));
        // 50 characters of the top rule, two frame characters and a blank on each side.
        EXPECT_EQ(trace[i].text.size(), 54u);  // the widest standard panel
    }
    // The frame, the blank after it, the line and blanks up to the widest line's end.
    EXPECT_EQ(trace[1].text, "\xBA " + expectedPanel({})[0] + std::string(11, ' ') + "\xBA");
    EXPECT_EQ(s.text.leftMargin, 0);
}

}  // namespace
}  // namespace talven
