/*
 * Builds the configuration panel as text from the settings record and the display mode, then shows
 * it until a key is read. A labelled option line starts as a blank PanelLine, put() places label
 * and value by the fixed columns of a Field, and the finished line is copied into the panel
 * string. The columns are checked at compile time, and put() relies on that. Settings are read
 * here, not changed; showSettings alters the screen and the text state and leaves through
 * endCommand.
 */
#include "ui/config_panel.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "ui/keys.h"
#include "ui/option_texts.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr char kSingleLine = '\xC4';    // code page 437 single horizontal line
constexpr std::size_t kLineWidth = 49;  // lines 3 and beyond are blank-padded to this width
constexpr std::size_t kTopRuleWidth = 50;

constexpr char kTitle[] = "           CONFIGURATION OPTIONS DISPLAY";
constexpr char kPrinterHeading[] = "        Printer Setup Information";
constexpr char kMiscHeading[] = "         Miscellaneous Options";

// One field of the template: its label at column 0 (or at `labelColumn`), its value from
// `column`, which the value may fill up to `width` characters.
struct Field {
    std::string_view label;
    std::size_t labelColumn;
    std::size_t column;
    std::size_t width;
};

constexpr Field kModel{"Printer Model:", 0, 18, kLineWidth - 18};
constexpr Field kPort{"Printer Port:", 0, 18, kLineWidth - 18};
constexpr Field kDensity{"Printer Density:", 0, 18, kLineWidth - 18};
// The 22 characters from column 8 run up to column 30, where the label of kBaud starts on the same
// line.
constexpr Field kParity{"Parity:", 0, 8, 30 - 8};
constexpr Field kBaud{"Baud:", 30, 36, kLineWidth - 36};
constexpr Field kNegative{"Negative/Positive:", 0, 18, kLineWidth - 18};
constexpr Field kVideoMode{"Video Mode:", 0, 12, 2};
// The label takes columns 16 to 26, so the value follows with no blank between unless its text
// begins with one.
constexpr Field kPageWidth{"Page width:", 16, 27, kLineWidth - 27};
constexpr Field kBreakPoint{"Breakpoint:", 0, 12, kLineWidth - 12};
constexpr Field kAttribute{"Type Attribute:", 0, 17, kLineWidth - 17};
constexpr Field kScale{"Character Scale:", 0, 17, kLineWidth - 17};

// Every label and field lies inside its line, the label before its field.
constexpr bool fits(const Field& f) {
    // For kBaud, 30 + 5 is 35, which is within column 36, and 36 + 13 is 49, the full line.
    return f.labelColumn + f.label.size() <= f.column && f.column + f.width <= kLineWidth;
}
static_assert(fits(kModel) && fits(kPort) && fits(kDensity) && fits(kParity) && fits(kBaud) &&
              fits(kNegative) && fits(kVideoMode) && fits(kPageWidth) && fits(kBreakPoint) &&
              fits(kAttribute) && fits(kScale));
// Two fields on one line must not overlap, or the second put() would overwrite the end of the
// first.
static_assert(kParity.column + kParity.width <= kBaud.labelColumn);
static_assert(kVideoMode.column + kVideoMode.width <= kPageWidth.labelColumn);

// One blank-padded template line.
class PanelLine {
public:
    PanelLine() { text_.fill(' '); }

    // Writes the label, blanks the field and writes the value into it, cut at its width.
    PanelLine& put(const Field& field, std::string_view value) {
        write(field.labelColumn, field.label, field.label.size());
        // Unlike write(), this fill is not cut at the end of the line, so it needs a Field that
        // passes fits().
        std::fill_n(text_.begin() + static_cast<std::ptrdiff_t>(field.column), field.width, ' ');
        write(field.column, value, field.width);
        return *this;
    }
    // Writes a heading from column 0; the rest of the line stays blank.
    PanelLine& heading(std::string_view text) {
        write(0, text, kLineWidth);
        return *this;
    }
    // The view points into this object; the temporaries below live until addLine has copied the
    // text.
    std::string_view text() const { return {text_.data(), text_.size()}; }

private:
    void write(std::size_t column, std::string_view value, std::size_t width) {
        // The subtraction is unsigned and would wrap for a column past 49; headings use 0, and
        // fits() bounds the fields.
        const std::size_t n = std::min({value.size(), width, kLineWidth - column});
        std::copy_n(value.begin(), n, text_.begin() + static_cast<std::ptrdiff_t>(column));
    }
    std::array<char, kLineWidth> text_{};
};

std::string hexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // 0x1F gives "1F": the high four bits are 1, the low four are 15.
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace

std::string configurationPanelText(const System& system) {
    const Settings& s = system.settings;
    std::string panel;
    const auto addLine = [&panel](std::string_view line) {
        // The line feed goes before a line, not after it, so the panel ends without one.
        if (!panel.empty()) panel += '\n';
        panel += line;
    };
    const std::string videoMode = hexByte(system.display.modeCode);

    addLine(kTitle);
    addLine(std::string(kTopRuleWidth, kSingleLine));
    addLine(kPrinterHeading);
    addLine(PanelLine().put(kModel, printerModelText(s.wordAt(Settings::kPrinterModel))).text());
    addLine(PanelLine().put(kPort, printerPortText(s.wordAt(Settings::kPrinterPort))).text());
    addLine(PanelLine().put(kDensity, printDensityText(s.byteAt(Settings::kPrintDensity))).text());
    addLine(PanelLine()
                .put(kParity, parityText(s.byteAt(Settings::kSerialFrame)))
                .put(kBaud, baudText(s.byteAt(Settings::kSerialBaud)))
                .text());
    addLine(
        PanelLine().put(kNegative, printNegativeText(s.byteAt(Settings::kPrintNegative))).text());
    addLine(std::string(kLineWidth, kSingleLine));
    addLine(PanelLine().heading(kMiscHeading).text());
    addLine(
        PanelLine().put(kVideoMode, videoMode).put(kPageWidth, pageWidthText(s.rowBytes())).text());
    addLine(PanelLine().put(kBreakPoint, breakPointText(s.breakPoint())).text());
    addLine(PanelLine().put(kAttribute, textAttributeText(s.textAttribute())).text());
    addLine(PanelLine().put(kScale, textScaleText(s.textScale())).text());
    return panel;
}

void showSettings(System& system) {
    const std::string panel = configurationPanelText(system);
    setTextCursor(system, 64, 32, 64);
    showBox(system, panel);
    readKey(system);
    blip(system);
    refreshWindow(system);
    // endCommand does not return, so the margin has to be reset before it.
    system.text.leftMargin = 0;
    endCommand();
}

}  // namespace talven
