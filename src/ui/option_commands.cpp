/*
 * Menu items end up here with the value they stand for. A typical command writes that value first,
 * either through the settings record or into the in-memory options, then hands settingChanged a
 * title and the text looked up for the same value. The store has to come first because
 * settingChanged does not come back, which is what lets these commands be [[noreturn]]. The
 * exceptions return to the menu, for example after a refused font slot or a dither choice. Values
 * are not range-checked before they are stored; an unlisted one merely gets whatever fallback text
 * its lookup has.
 */
#include "ui/option_commands.h"

#include <array>
#include <string_view>

#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "ui/option_texts.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// Title texts of the setting-changed panels.
constexpr char kPrinterModelTitle[] = " New Printer Driver Selected";
constexpr char kParallelTitle[] = "  Parallel printer selected";
constexpr char kSerialTitle[] = "    Serial printer selected";
constexpr char kBaudTitle[] = "         New Baud rate set";
constexpr char kParityTitle[] = "   Initialization Parity Set";
constexpr char kDensityTitle[] = "  Printer Density Selected";
constexpr char kNegativeTitle[] = "  Print picture in negative";
constexpr char kStrikesTitle[] = "Number of print head passes";
constexpr char kToneTitle[] = "      TONE ON/OFF OPTION";
constexpr char kCleanTitle[] = "   LEAVE/CLEAN OPTION";
constexpr char kAttributeTitle[] = " Set Typing Character Attribute";
constexpr char kScaleTitle[] = "      Character scale set";
constexpr char kFontTitle[] = "    Default Font Setting";
constexpr char kScanNegativeTitle[] = " Scanning Negative/Positive set ";
constexpr char kBreakPointTitle[] = "WARNING, Use in debug mode only";
constexpr char kPenWidthTitle[] = "  Line Drawing Width set";
constexpr char kApplyModeTitle[] = "   Dot Application method";
constexpr char kColourShiftTitle[] = "      Color Shift Option";

// Indexed by the stored quiet flag, which runs opposite to the wording: 0 means tones are on, 1
// means they are off.
constexpr std::array<std::string_view, 2> kQuietTexts = {" ***ON****", " ***OFF***"};
constexpr std::array<std::string_view, 2> kCleanTexts = {" **LEAVE**", " **CLEAN**"};
constexpr std::array<std::string_view, 2> kScanNegativeTexts = {"Positive       ",
                                                                "Negative       "};

// One text per slot number, so a slot above 4 would be confirmed with an empty text.
constexpr std::array<std::string_view, 5> kFontTexts = {
    "Font set to font #0", "Font set to font #1", "Font set to font #2",
    "Font set to font #3", "Font set to font #4",
};

// The size comes from the option's limit. Raising kMaxPenWidth without adding a text here still
// compiles and leaves the new last entry empty.
constexpr std::array<std::string_view, OptionState::kMaxPenWidth> kPenWidthTexts = {
    "Width set to 1 pels", "Width set to 2 pels", "Width set to 3 pels", "Width set to 4 pels",
    "Width set to 5 pels", "Width set to 6 pels", "Width set to 7 pels", "Width set to 8 pels",
};

// The order is the stored numbering: each negative mode sits three places after its plain one, so
// XOR is 1 and negative XOR is 4.
constexpr std::array<std::string_view, OptionState::kApplyModes> kApplyModeTexts = {
    "Dot Application set to Punch",        "Dot Application set to XOR",
    "Dot Application set to OR",           "Dot Application set to Negative Punch",
    "Dot Application set to Negative XOR", "Dot Application set to Negative Or",
};

// One entry more than the largest shift, because shift 0 has a text of its own.
constexpr std::array<std::string_view, OptionState::kMaxColourShift + 1> kColourShiftTexts = {
    "No shift ", "Shift right 1", "Shift right 2", "Shift right 3", "Shift right 4",
};

// The first serial port's number in `printerPort` (0-2 are LPT1-3, 3-5 COM1-3).
constexpr std::uint16_t kFirstSerialPort = 3;

// The entry of a table for a value a menu item gives; "" for anything else, so that a value
// from elsewhere never reads outside the table.
template <std::size_t N>
std::string_view textFor(const std::array<std::string_view, N>& table, unsigned index) {
    return index < N ? table[index] : std::string_view{};
}

}  // namespace

void selectPrinterModel(System& system, std::uint16_t model) {
    Settings& s = system.settings;
    s.setWordAt(Settings::kPrinterModel, model);
    // The model number serves directly as the row index, which the static_assert beside the table
    // guarantees. Model 6, for instance, stores 24 pins. A number past the table leaves the
    // previous pin count in place.
    if (model < kPrinterModels.size())
        s.setByteAt(Settings::kHeadPins, kPrinterModels[model].headPins);
    settingChanged(system, kPrinterModelTitle, printerModelText(model));
}

void selectPrinterPort(System& system, std::uint16_t port) {
    system.settings.setWordAt(Settings::kPrinterPort, port);
    // Port 2 is the last to get the parallel title and port 3 the first to get the serial one.
    settingChanged(system, port < kFirstSerialPort ? kParallelTitle : kSerialTitle,
                   printerPortText(port));
}

void selectSerialBaud(System& system, std::uint8_t baud) {
    // The byte holds BIOS initialisation bits, not a rate: 9600 baud is stored as E0h, and
    // baudText matches that same byte.
    system.settings.setByteAt(Settings::kSerialBaud, baud);
    settingChanged(system, kBaudTitle, baudText(baud));
}

void selectSerialFrame(System& system, std::uint8_t frame) {
    system.settings.setByteAt(Settings::kSerialFrame, frame);
    settingChanged(system, kParityTitle, parityText(frame));
}

void selectPrintDensity(System& system, std::uint8_t density) {
    // The confirmation names the stored value: item 1 stores 0, "Lowest Print Density".
    system.settings.setByteAt(Settings::kPrintDensity, density);
    settingChanged(system, kDensityTitle, printDensityText(density));
}

void selectPrintOrientation(System& system, std::uint8_t orientation) {
    // The value is stored for every model; only the HP LaserJet prints sideways, and there the
    // choice is acknowledged and the ORIENT menu stays for the other one.
    system.settings.setByteAt(Settings::kPrintOrientation, orientation);
    // The model is read from the settings at the moment of the choice, so an earlier
    // selectPrinterModel decides whether this returns to the menu or ends the command.
    if (system.settings.wordAt(Settings::kPrinterModel) == printer_model::kHpLaserJet) {
        blip(system);
        return;
    }
    endCommand();
}

void selectPrintNegative(System& system, std::uint8_t negative) {
    system.settings.setByteAt(Settings::kPrintNegative, negative);
    settingChanged(system, kNegativeTitle, printNegativeText(negative));
}

void selectStrikes(System& system, std::uint8_t twoStrikes) {
    system.settings.setByteAt(Settings::kTwoStrikes, twoStrikes);
    settingChanged(system, kStrikesTitle, strikesText(twoStrikes));
}

void selectQuiet(System& system, std::uint8_t quiet) {
    system.settings.setByteAt(Settings::kQuiet, quiet);
    settingChanged(system, kToneTitle, textFor(kQuietTexts, quiet));
}

void selectCleanMode(System& system, std::uint8_t cleanMode) {
    system.settings.setByteAt(Settings::kCleanMode, cleanMode);
    settingChanged(system, kCleanTitle, textFor(kCleanTexts, cleanMode));
}

void selectRangeIndicator(System& system, RangeIndicator indicator) {
    system.options.rangeIndicator = indicator;
}

void selectTextAttribute(System& system, std::uint16_t attribute) {
    system.settings.setTextAttribute(attribute);
    settingChanged(system, kAttributeTitle, textAttributeText(attribute));
}

// The stored 0 means half size, so code using the scale as a multiplier must treat it as a special
// case.
void selectTextScale(System& system, std::uint16_t scale) {
    system.settings.setTextScale(scale);
    settingChanged(system, kScaleTitle, textScaleText(scale));
}

bool takeFontSlot(System& system, int slot) {
    Fonts& fonts = system.fonts;
    // The range tests must stay ahead of the lookup: they stop a negative slot before the cast
    // would turn it into a huge index.
    if (slot < 0 || slot >= kFontSlots || fonts.slots[static_cast<std::size_t>(slot)].empty()) {
        blop(system);
        blop(system);
        blop(system);
        return false;
    }
    // Both fields are set together because currentFont is also switched for menus, as
    // drawListScreen does; rememberedFont still holds the user's choice afterwards.
    fonts.currentFont = slot;
    fonts.rememberedFont = slot;
    return true;
}

void selectTextFont(System& system, int slot) {
    // A refused slot leaves before the settings are touched, so the saved font keeps its old
    // value. Past this point the slot is known to be non-negative and the casts below keep its
    // value.
    if (!takeFontSlot(system, slot)) return;
    system.settings.setTextFont(static_cast<std::uint16_t>(slot));
    settingChanged(system, kFontTitle, textFor(kFontTexts, static_cast<unsigned>(slot)));
}

void selectScanNegative(System& system, std::uint8_t negative) {
    system.settings.setByteAt(Settings::kScanNegative, negative);
    settingChanged(system, kScanNegativeTitle, textFor(kScanNegativeTexts, negative));
}

void selectBreakPoint(System& system, std::uint8_t breakPoint) {
    system.settings.setBreakPoint(breakPoint);
    settingChanged(system, kBreakPointTitle, breakPointText(breakPoint));
}

// The width is stored as given and only the text lookup is offset: width 3 reads entry 2, "Width
// set to 3 pels".
void selectPenWidth(System& system, std::uint16_t width) {
    system.options.penWidth = width;
    // Widths are 1 … 8; the text of width w is entry w - 1 (0 wraps past the table).
    settingChanged(system, kPenWidthTitle,
                   textFor(kPenWidthTexts, static_cast<unsigned>(width) - 1u));
}

void selectApplyMode(System& system, std::uint8_t mode) {
    system.options.applyMode = mode;
    settingChanged(system, kApplyModeTitle, textFor(kApplyModeTexts, mode));
}

void selectColourShift(System& system, std::uint8_t shift) {
    // This is a bit count, not a divisor: with shift 2 a count byte of 200 becomes 50.
    system.options.mandelColourShift = shift;
    settingChanged(system, kColourShiftTitle, textFor(kColourShiftTexts, shift));
}

void selectDither(System& system, std::uint8_t dither) {
    // Any non-zero value switches the dither on.
    system.options.mandelDither = dither != 0;
    blop(system);
}

void erasePageCommand(System& system) {
    system.page.erasePage();
    // The view goes back to its origin before the redraw, so that refreshWindow shows the erased
    // page from there. endCommand stays last because nothing after it would run.
    system.display.viewBand = 0;
    system.display.viewOffset = 0;
    refreshWindow(system);
    endCommand();
}

}  // namespace talven
