#pragma once
// The writeBody of the formats that code each row on its own (PCX, GEM IMG, TIFF PackBits):
// rows are fetched in batches, each row coded behind them in the output staging, and the
// staging written out when it reaches kStagingFlushAt and after each batch.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace talven {

struct System;

// Codes one row of fileRowBytes bytes into `out` and returns the bytes it wrote, or nothing
// when they did not fit. The row is the fetched one; it is not needed again, so the coder may
// change it where it lies.
using RowCoder = std::function<std::optional<std::size_t>(std::span<std::uint8_t> row,
                                                          std::span<std::uint8_t> out)>;

// `rowBound` is the most a row can code to. False when a write fails, or when a coded row
// could not fit behind the staging start at all; true at once for rows of no bytes.
bool writeCodedRows(System& system, std::size_t rowBound, const RowCoder& code);

}  // namespace talven
