#pragma once
// Writers take the page in whole rows: fetchRows copies the next rows of the transfer window
// into the I/O buffer from offset 0, each row filled up with zero bytes to fileRowBytes when the
// file's rows are wider than the window.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

// The byte count of the batch (whole rows; a batch ends after the row that reaches 15,872
// bytes, or with the window's last row); nothing when no rows are left or the user pressed
// Esc. The keyboard is polled after each batch. Sets the window up if it is not yet.
std::optional<std::uint16_t> fetchRows(System& system);

}  // namespace talven
