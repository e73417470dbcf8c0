#pragma once
// For readers whose rows do not come in picture order (interlaced GIF lines) or may leave
// gaps (TIFF strips cut short): places rows at a given file row of the transfer window instead
// of after the previous ones. It aims a window from that row to the last row placement in order
// would reach and sets it up, so placeBytes clips at the window's right edge and bottom exactly
// as for rows placed in order, and a row that lies below the window is simply not placed.
//
// Whoever watches the transfer (the codec state's observer) sees the whole window, with the
// rows placed so far as its rows done; and that is the window the read leaves behind.

#include <cstddef>
#include <cstdint>

#include "codecs/codec_state.h"

namespace talven {

struct System;

class RowPlacer {
public:
    // Takes the window the reader was given, before anything was placed, with the file's
    // geometry already known.
    explicit RowPlacer(System& system);
    // Leaves the whole window in the codec state, as placement in order would have left it.
    ~RowPlacer();
    RowPlacer(const RowPlacer&) = delete;
    RowPlacer& operator=(const RowPlacer&) = delete;

    // Aims the window at file row `row`; false when that row lies outside the window or the
    // page, so nothing placed there would show.
    bool moveTo(std::uint32_t row);

    enum class Placed : std::uint8_t {
        More,     // room for more rows from here on
        Full,     // the window's last row was reached
        Aborted,  // the user pressed Esc: the read ends
    };
    // placeBytes of `count` bytes from the I/O buffer's start, from the row last aimed at on.
    Placed place(std::size_t count);

private:
    void report();

    System& system_;
    TransferWindow corners_;
    TransferWindow whole_;    // set up as for placement in order
    std::int32_t top_ = 0;    // the page row of file row 0
    std::uint32_t rows_ = 0;  // the file rows that fall into the window
    std::uint32_t placed_ = 0;
};

}  // namespace talven
