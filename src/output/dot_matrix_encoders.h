#pragma once
// The column encoders of the dot-matrix printers. A print head fires a column of pins at a
// time, so each pel column of a strip becomes one byte (8 pins) or several (24 pins) whose bits
// are the strip's rows at that column; the strip's page rows are read across, so the encoder
// transposes them. It builds a whole strip at once, row by row as the strip engine finds the
// rows in the page's bands, and then writes the strip's bytes in the order the printer takes
// them: pel column by pel column from the left, the bytes of a column top group first.
//
// Pel sense: a data bit 1 fires a pin. With `negative` each data byte is inverted first, so a
// page bit 0 prints a dot; command bytes are never inverted. Bits of a data byte that carry no
// row (bits 7 and 6 of the six-bit groups) are 0, and so are set by the inversion.

#include <cstdint>
#include <span>
#include <vector>

#include "output/printer_drivers.h"

namespace talven {

class DotMatrixStrip {
public:
    // A strip `widthBytes` byte columns wide. `paperMasks` holds, for each byte column, the
    // bits of its pels that lie on the page (the others print no dots).
    DotMatrixStrip(const PrinterDriver& driver, int widthBytes, bool negative,
                   std::span<const std::uint8_t> paperMasks);

    // Forgets the rows of the last strip: every row prints no dots until it is added.
    void clear();
    // Row `k` of the strip (0 its top row), the page bytes from the range's left edge, of which
    // the first `readBytes` are on the page row.
    void addRow(int k, const std::uint8_t* bytes, int readBytes);
    // Appends the strip's data bytes: W8 pel columns, each as the model sends it.
    void appendData(std::vector<std::uint8_t>& out) const;

    // The most bytes appendData can add.
    std::size_t mostDataBytes() const;

private:
    const PrinterDriver& driver_;
    int width_ = 0;
    int groups_ = 1;
    std::uint8_t invert_ = 0;
    std::span<const std::uint8_t> paperMasks_;
    // For each group of rows and byte column: the data bytes of the column's eight pel columns,
    // pel column j in bits 8j … 8j + 7.
    std::vector<std::uint64_t> columns_;
};

}  // namespace talven
