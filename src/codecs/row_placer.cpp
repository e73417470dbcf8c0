#include "codecs/row_placer.h"

#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "core/system.h"

namespace talven {

RowPlacer::RowPlacer(const TransferWindow& picture) {
    corners_.leftByte = picture.leftByte;
    corners_.rightByte = picture.rightByte;
    corners_.rightBits = picture.rightBits;
    corners_.topRow = picture.topRow;
    corners_.bottomRow = picture.bottomRow;
}

bool RowPlacer::moveTo(System& system, std::uint32_t row) {
    if (row >= windowHeightRows(corners_)) return false;
    TransferWindow moved = corners_;
    // Below the bottom corner, so inside the corners' 16-bit range.
    moved.topRow = static_cast<std::int16_t>(corners_.topRow + static_cast<std::int32_t>(row));
    system.codec.window = moved;
    setUpWindow(system);
    return system.codec.window.state != WindowState::Finished;
}

RowPlacer::Placed RowPlacer::place(System& system, std::size_t count) {
    if (placeBytes(system, count)) return Placed::More;
    // A window set up with rows to go finishes early only by Esc.
    const TransferWindow& w = system.codec.window;
    return w.rowsDone < w.rowCount ? Placed::Aborted : Placed::Full;
}

}  // namespace talven
