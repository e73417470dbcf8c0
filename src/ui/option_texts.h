#pragma once
// The texts of the option values, as the confirmations and the configuration panel
// show them, and the printer model table. Every lookup takes the value as it is
// stored, whatever it is: a value no command produces gives the table's not-set text where the
// table has one and an empty text otherwise, and never reads outside a table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talven {

// The printer models by their `printerModel` numbers, which the settings file keeps. The menu
// items DOT/… and LASER/… store them; 8, 9 and 11 have no item.
namespace printer_model {
inline constexpr std::uint16_t kIbm = 0;
inline constexpr std::uint16_t kHpLaserJet = 1;
inline constexpr std::uint16_t kRicoh = 2;
inline constexpr std::uint16_t kEpson = 3;
inline constexpr std::uint16_t kCItoh8510 = 4;
inline constexpr std::uint16_t kCanonLbp = 5;
inline constexpr std::uint16_t kToshiba = 6;
inline constexpr std::uint16_t kGemini = 7;
inline constexpr std::uint16_t kOkidata = 8;
inline constexpr std::uint16_t kCentronix = 9;
inline constexpr std::uint16_t kProprinter = 10;
inline constexpr std::uint16_t kNecPinwriter = 11;
inline constexpr std::uint16_t kProprinter24 = 12;
inline constexpr std::uint16_t kEpsonLq = 13;
}  // namespace printer_model

// One row of the printer model table.
struct PrinterModelInfo {
    std::uint16_t model = 0;    // the row's `printerModel`
    std::uint8_t headPins = 0;  // print-head pins, 1 for the page printers
    std::string_view text;      // shown by DISPLAY and in the confirmation
};

inline constexpr std::array<PrinterModelInfo, 14> kPrinterModels = {{
    {printer_model::kIbm, 8, "  BJ80 or IBM graphics"},
    {printer_model::kHpLaserJet, 1, "Hewlett Packard LaserJet"},
    {printer_model::kRicoh, 1, "  Ricoh LP4080R"},
    {printer_model::kEpson, 8, "  Esc K (Epson etc.)"},
    {printer_model::kCItoh8510, 8, "  C.Itoh 8051"},
    {printer_model::kCanonLbp, 1, "  Canon LBP-8A2"},
    {printer_model::kToshiba, 24, "  Toshiba P3x1"},
    {printer_model::kGemini, 6, "  GEMINI 10x or 15x"},
    {printer_model::kOkidata, 7, "  Okidata 92 or 93"},
    {printer_model::kCentronix, 6, "  Centronix Model 354"},
    {printer_model::kProprinter, 8, "  IBM Proprinter     "},
    {printer_model::kNecPinwriter, 24, "  NEC Pinwriter P6/P7"},
    {printer_model::kProprinter24, 24, "  IBM Pproprinter 24"},
    {printer_model::kEpsonLq, 24, "  EPSON LQ1000/LQ800"},
}};

static_assert([] {
    for (std::size_t i = 0; i < kPrinterModels.size(); ++i) {
        if (kPrinterModels[i].model != i) return false;
    }
    return true;
}());

// The BIOS serial initialisation bits of `serialBaud` and `serialFrame`.
namespace serial_bits {
inline constexpr std::uint8_t kBaud1200 = 0x80;
inline constexpr std::uint8_t kBaud2400 = 0xA0;
inline constexpr std::uint8_t kBaud4800 = 0xC0;
inline constexpr std::uint8_t kBaud9600 = 0xE0;
inline constexpr std::uint8_t kNone8One = 0x03;
inline constexpr std::uint8_t kEven7One = 0x1A;
inline constexpr std::uint8_t kIgnore7One = 0x02;
}  // namespace serial_bits

// `printerModel`: the model's text; "" beyond the table.
std::string_view printerModelText(std::uint16_t model);
// `printerPort` 0 … 5: "LPT1 selected" … "COM3 selected"; "" otherwise.
std::string_view printerPortText(std::uint16_t port);
// `printDensity` 0 … 5: "Lowest Print Density" … "Highest Print Density"; "" otherwise.
std::string_view printDensityText(std::uint8_t density);
// `serialFrame`: "Parity = NONE,8,1  " …, "Parity not set     " for anything else.
std::string_view parityText(std::uint8_t frame);
// `serialBaud`: "1200 baud set" …, "Not set      " for 0 and anything else.
std::string_view baudText(std::uint8_t baud);
// `printNegative` 1 / 0: "Negative (normal)" / "Positive (inverse of screen)"; "" otherwise.
std::string_view printNegativeText(std::uint8_t negative);
// `twoStrikes` 0 / 1: "One pass of print head" / "Two passes of print head"; "" otherwise.
std::string_view strikesText(std::uint8_t twoStrikes);
// `rowBytes` 128, 256, 512: "Virtual page size 1024" …; "Virtual page size 8192" otherwise.
std::string_view pageWidthText(std::uint16_t rowBytes);
// `breakPoint` 0 … 9: "Break points cleared", "Break point 1 set" …; "" otherwise.
std::string_view breakPointText(std::uint8_t breakPoint);
// `textAttribute` 0 … 7: "White on Black" …; "" otherwise.
std::string_view textAttributeText(std::uint16_t attribute);
// `textScale` 0, 1, 2, 4: "Scale set to HALF" …; "" otherwise.
std::string_view textScaleText(std::uint16_t scale);

}  // namespace talven
