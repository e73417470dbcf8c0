#pragma once
// The transfer window: the page rectangle a read places into or a write fetches from, cut to
// the file's geometry. Set its corners, let the codec set fileRowBytes and fileRows, then set
// it up (placeBytes does that on its first call).

#include <cstdint>

#include "codecs/codec_state.h"

namespace talven {

struct System;

// Two corners of a range as the pointer gives them, in either order: a byte column with the
// pel in it (0 leftmost) and a page row each.
struct RangeCorners {
    std::int16_t startByte = 0;
    std::uint8_t startBit = 0;
    std::int16_t startRow = 0;
    std::int16_t endByte = 0;
    std::uint8_t endBit = 0;
    std::int16_t endRow = 0;
};

// The corners of a range, put in order: when the second corner's byte is not right of the
// first the two bytes swap together with their bits, and the rows swap when the second is not
// below the first. The state goes back to "not set up".
void setWindowCorners(TransferWindow& window, const RangeCorners& corners);
// The whole page as the range selection gives it for F2: byte columns 0 to rowBytes − 1 with
// no pel of the last one, rows 0 to pageRows − 1 (so the last column and row stay outside).
void setWholePageWindow(System& system);

// Width in bytes (right − left, plus one when the right edge has pels) and height in rows.
std::uint16_t windowWidthBytes(const TransferWindow& window);
std::uint16_t windowHeightRows(const TransferWindow& window);
// A writer's file geometry: the window's bytes and rows, every pel of its bytes counted in
// the width, unless `writeWidth` gives the picture's own width inside the last byte.
void setWriterGeometry(CodecState& codec);

// Works out copy width, skip width and row count from fileRowBytes and fileRows, cut to the
// page so that no row or column of the window lies outside it, and puts the cursor on the
// window's top-left byte. A window with no rows is finished at once.
void setUpWindow(System& system);

// Moves the cursor one page row down, to the next band when the row lies past the band's end;
// returns the band's address (mapped through the primary cursor).
std::uint8_t* nextWindowRow(System& system, std::uint8_t* band);

// The keyboard poll between placements and fetches: the installed poll, or true when there is
// none. False ends the transfer as Esc does.
bool pollTransfer(System& system, std::uint32_t amount);

}  // namespace talven
