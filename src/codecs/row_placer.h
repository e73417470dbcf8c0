#pragma once
// For readers whose rows do not come in picture order (interlaced GIF lines) or may leave
// gaps (TIFF strips cut short): places rows at a given file row of the transfer window instead
// of after the previous ones. It moves the window's top down to that row and sets it up again,
// so placeBytes clips at the window's right edge and bottom exactly as for rows placed in
// order, and a row that lies below the window is simply not placed.

#include <cstddef>
#include <cstdint>

#include "codecs/codec_state.h"

namespace talven {

struct System;

class RowPlacer {
public:
    // Takes the corners of the window the reader was given (before anything was placed).
    explicit RowPlacer(const TransferWindow& picture);

    // Aims the window at file row `row`; false when that row lies outside the window or the
    // page, so nothing placed there would show.
    bool moveTo(System& system, std::uint32_t row);

    enum class Placed : std::uint8_t {
        More,     // room for more rows from here on
        Full,     // the window's last row was reached
        Aborted,  // the user pressed Esc: the read ends
    };
    // placeBytes of `count` bytes from the I/O buffer's start, from the row last aimed at on.
    Placed place(System& system, std::size_t count);

private:
    TransferWindow corners_;
};

}  // namespace talven
