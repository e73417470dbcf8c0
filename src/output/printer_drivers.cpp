// The driver table. Each row is one printer model's whole driver: the bit-image or raster
// command its strips go out with, and the few bytes around them. The byte strings are the
// printers' own command languages: ESC "*" m n1 n2 is the IBM and Epson bit-image command with
// its pel-column count low byte first, ESC "S" nnnn the C.Itoh one with four digits, FS "Z" the
// NEC 24-pin one, ESC "[g" the IBM Proprinter 24's (its count takes in the mode byte that
// follows it), ESC "*b" n "W" the LaserJet's raster row, and so on.

#include "output/printer_drivers.h"

#include <array>
#include <string_view>

#include "ui/option_texts.h"

namespace talven {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kCrLf = "\r\n"sv;

constexpr Template none() {
    return Template{};
}

constexpr Template pieces(std::initializer_list<Piece> list) {
    Template t{};
    std::size_t i = 0;
    for (const Piece& p : list) t[i++] = p;
    return t;
}

// The name comes from the model table the MODEL command and the settings display use.
constexpr std::string_view nameOf(std::uint16_t model) {
    return kPrinterModels[model].text;
}

constexpr Piece kPels = count(CountOf::Pels, CountForm::LowHighBytes);
constexpr Piece kPelsFourDigits = count(CountOf::Pels, CountForm::FourDigits);

// Epson and IBM Proprinter: ESC K single, ESC L double, ESC Z quadruple density.
constexpr DensityTable kEpsonDensities = {"K", "L", "Z", "Z", "Z", "Z"};

constexpr std::array<PrinterDriver, 14> kDrivers = {{
    {printer_model::kIbm,
     nameOf(printer_model::kIbm),
     8,
     ColumnEncoder::TopInBit7,
     DataChange::None,
     {"\x00"sv, "\x01"sv, "\x02"sv, "\x03"sv, "\x04"sv, "\x05"sv},
     pieces({literal("\x1b\x33\x18")}),
     pieces({literal("\r\x1b*"), densityChoice(), kPels}),
     pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    {printer_model::kHpLaserJet,
     nameOf(printer_model::kHpLaserJet),
     1,
     ColumnEncoder::RasterRow,
     DataChange::None,
     {"75", "100", "150", "300", "75", "75"},
     pieces({literal("\r\x1b*t"), densityChoice(), literal("R\x1b*r1A")}),
     pieces({literal("\x1b*b"), count(CountOf::RowBytes, CountForm::LaserJetRow), literal("W")}),
     none(),
     pieces({literal("\x1b*rB")})},
    {printer_model::kRicoh,
     nameOf(printer_model::kRicoh),
     1,
     ColumnEncoder::RasterRow,
     DataChange::None,
     {"1", "2", "3", "4", "4", "4"},
     pieces({literal("\x1b\x12G3,"), count(CountOf::Pels, CountForm::Decimal), literal(","),
             count(CountOf::RowsSent, CountForm::Decimal), literal(","), densityChoice(),
             literal(",,\x40")}),
     none(),
     none(),
     none()},
    {printer_model::kEpson, nameOf(printer_model::kEpson), 8, ColumnEncoder::TopInBit7,
     DataChange::None, kEpsonDensities, pieces({literal("\x1b\x41\x08")}),
     pieces({literal("\r\x1b"), densityChoice(), kPels}), pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    {printer_model::kCItoh8510,
     nameOf(printer_model::kCItoh8510),
     8,
     ColumnEncoder::TopInBit0,
     DataChange::None,
     {"N", "E", "Q", "P", "P", "P"},
     pieces({literal("\x1bT16\r\x1b"), densityChoice(), literal("\r")}),
     pieces({literal("\r\x1bS"), kPelsFourDigits}),
     pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    {printer_model::kCanonLbp,
     nameOf(printer_model::kCanonLbp),
     1,
     ColumnEncoder::RasterRow,
     DataChange::None,
     {"75", "100", "150", "300", "300", "300"},
     pieces({literal("\x1b;\x9b"), count(CountOf::BytesSent, CountForm::Decimal), literal(";"),
             count(CountOf::RowBytes, CountForm::Decimal), literal(";"), densityChoice(),
             literal(";.r")}),
     none(),
     none(),
     none()},
    {printer_model::kToshiba,
     nameOf(printer_model::kToshiba),
     24,
     ColumnEncoder::SixBitGroups,
     DataChange::None,
     {";", ";", "\x1d", "\x1d", "\x1d", "\x1d"},
     pieces({literal("\x1b>\r\x1bL07")}),
     pieces({literal("\r\x1b"), densityChoice(), kPelsFourDigits}),
     pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    {printer_model::kGemini,
     nameOf(printer_model::kGemini),
     6,
     ColumnEncoder::TopInBit7,
     DataChange::None,
     {"K", "L", "y", "z", "z", "z"},
     pieces({literal("\x1b\x33\x10")}),
     pieces({literal("\r\x1b"), densityChoice(), kPels}),
     pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    {printer_model::kOkidata,
     nameOf(printer_model::kOkidata),
     7,
     ColumnEncoder::TopInBit0,
     DataChange::OkidataEscape,
     {},
     pieces({literal("\x1c\x03")}),
     pieces({literal("\x03\x0e")}),
     pieces({literal(kCrLf)}),
     pieces({literal("\x03\x02\x1e")})},
    {printer_model::kCentronix,
     nameOf(printer_model::kCentronix),
     6,
     ColumnEncoder::TopInBit0,
     DataChange::CentronixOffset,
     {"0", "1", "2", "2", "2", "2"},
     pieces({literal("\x1b%"), densityChoice()}),
     pieces({literal("\r")}),
     pieces({literal(kCrLf)}),
     pieces({literal("2")})},
    {printer_model::kProprinter, nameOf(printer_model::kProprinter), 8, ColumnEncoder::TopInBit7,
     DataChange::None, kEpsonDensities, pieces({literal("\x1b\x33\x18")}),
     pieces({literal("\r\x1b"), densityChoice(), kPels}), pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    {printer_model::kNecPinwriter,
     nameOf(printer_model::kNecPinwriter),
     24,
     ColumnEncoder::TwentyFourPin,
     DataChange::None,
     {},
     pieces({literal("\x1b\x41\x08")}),
     pieces({literal("\r\x1cZ"), kPels}),
     pieces({literal(kCrLf)}),
     pieces({literal(kCrLf)})},
    // Every strip starts with its own paper advance, ESC "J" 0x1C, so that nothing follows
    // the last strip.
    {printer_model::kProprinter24,
     nameOf(printer_model::kProprinter24),
     24,
     ColumnEncoder::TwentyFourPin,
     DataChange::None,
     {"\x08"sv, "\x09"sv, "\x0b"sv, "\x0c"sv, "\x0c"sv, "\x0c"sv},
     none(),
     pieces({literal("\x1bJ\x1c\r\x1b[g"), count(CountOf::ProprinterBytes, CountForm::LowHighBytes),
             densityChoice()}),
     none(),
     none()},
    // The line feed before every strip, the first one included; the job ends with one more.
    {printer_model::kEpsonLq,
     nameOf(printer_model::kEpsonLq),
     24,
     ColumnEncoder::TwentyFourPin,
     DataChange::None,
     {"\x20"sv, "\x21"sv, "\x26"sv, "\x27"sv, "\x28"sv, "\x28"sv},
     pieces({literal("\x1b\x33\x18")}),
     pieces({literal("\r\n\x1b*"), densityChoice(), kPels}),
     none(),
     pieces({literal(kCrLf)})},
}};

constexpr bool inModelOrder() {
    for (std::size_t i = 0; i < kDrivers.size(); ++i) {
        if (kDrivers[i].model != i) return false;
    }
    return kDrivers.size() == kPrinterModels.size();
}
static_assert(inModelOrder(), "the driver table is indexed by printerModel");

// The strips advance by the `headPins` the MODEL command stores with the model, and each
// encoder reads at least as many rows as its strips advance (the 6- and 7-pin models read 8).
constexpr bool pinsAgree() {
    for (std::size_t i = 0; i < kDrivers.size(); ++i) {
        const PrinterDriver& d = kDrivers[i];
        if (d.pins != kPrinterModels[i].headPins) return false;
        if (rowsRead(d.encoder) < d.pins) return false;
        if (d.encoder == ColumnEncoder::RasterRow && d.pins != 1) return false;
    }
    return true;
}
static_assert(pinsAgree(), "a driver's pins must match its encoder and the model table");

// A template that uses the density holds an entry for every density.
constexpr bool usesDensity(const Template& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == PieceKind::Density) return true;
    }
    return false;
}
constexpr bool densitiesComplete() {
    for (std::size_t m = 0; m < kDrivers.size(); ++m) {
        const PrinterDriver& d = kDrivers[m];
        const bool used = usesDensity(d.jobStart) || usesDensity(d.stripStart) ||
                          usesDensity(d.stripEnd) || usesDensity(d.jobEnd);
        for (std::size_t i = 0; i < d.densities.size(); ++i) {
            if (used && d.densities[i].empty()) return false;
        }
    }
    return true;
}
static_assert(densitiesComplete(), "a template that uses the density needs all six entries");

}  // namespace

std::span<const PrinterDriver> printerDrivers() {
    return kDrivers;
}

const PrinterDriver* printerDriver(std::uint16_t model) {
    return model < kDrivers.size() ? &kDrivers[model] : nullptr;
}

}  // namespace talven
