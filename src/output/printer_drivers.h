#pragma once
// The printer drivers: one row per `printerModel`, with the model's name, the rows its strips
// advance, the column encoder that turns page rows into the printer's graphics bytes, the bytes
// the density settings choose, and the command templates of the five driver operations
// (jobStart, stripStart, column, stripEnd, jobEnd). The dot-matrix encoders are in
// dot_matrix_encoders.h, the page printers' raster rows in laser_raster.h.

#include <cstdint>
#include <span>
#include <string_view>

#include "output/print_templates.h"

namespace talven {

// How a byte column of a strip (8 pel columns) becomes graphics data.
enum class ColumnEncoder : std::uint8_t {
    TopInBit7,      // 8 rows, one byte a pel column: bit 7 = the strip's top row
    TopInBit0,      // 8 rows, one byte a pel column: bit 0 = the strip's top row
    SixBitGroups,   // 24 rows, four bytes a pel column of six rows each in bits 5 … 0
    TwentyFourPin,  // 24 rows, three bytes a pel column of eight rows each, bit 7 the top
    RasterRow,      // 1 row: the page row's bytes as they are
};

// What a model does to each data byte after the encoder (and after the negative inversion).
enum class DataChange : std::uint8_t {
    None,
    CentronixOffset,  // (byte AND 0x3F) + 0x20: six dots in the printable codes
    OkidataEscape,    // 0x03 is the graphics escape, so a data byte 0x03 goes twice
};

struct PrinterDriver {
    std::uint16_t model = 0;  // the row's `printerModel`
    std::string_view name;    // as MODEL's confirmation shows it
    std::uint8_t pins = 0;    // rows a strip advances: `headPins`
    ColumnEncoder encoder = ColumnEncoder::TopInBit7;
    DataChange change = DataChange::None;
    DensityTable densities;
    Template jobStart;
    Template stripStart;
    Template stripEnd;
    Template jobEnd;
};

// The page rows an encoder reads for one strip, from the strip's top row: 8 also for the 6- and
// 7-pin models, whose strips advance by fewer rows than they print.
constexpr int rowsRead(ColumnEncoder encoder) {
    switch (encoder) {
        case ColumnEncoder::TopInBit7:
        case ColumnEncoder::TopInBit0:
            return 8;
        case ColumnEncoder::SixBitGroups:
        case ColumnEncoder::TwentyFourPin:
            return 24;
        case ColumnEncoder::RasterRow:
            return 1;
    }
    return 1;
}

// Data bytes per pel column, before a model's data change.
constexpr int bytesPerPelColumn(ColumnEncoder encoder) {
    switch (encoder) {
        case ColumnEncoder::SixBitGroups:
            return 4;
        case ColumnEncoder::TwentyFourPin:
            return 3;
        default:
            return 1;
    }
}

// Every model, in `printerModel` order.
std::span<const PrinterDriver> printerDrivers();
// The driver of `printerModel`; nullptr for a number with no driver.
const PrinterDriver* printerDriver(std::uint16_t model);

}  // namespace talven
