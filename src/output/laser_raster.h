#pragma once
// The raster rows of the page printers (LaserJet, Ricoh, Canon). Their print "head" is one
// row high: a strip is one page row, and its data are the row's bytes as they are, pel for
// pel, the leftmost pel in bit 7 of the first byte. With `negative` each byte is inverted, so a
// page bit 0 prints a dot; pels off the page print none.

#include <cstdint>
#include <span>
#include <vector>

namespace talven {

// Appends one raster row of `paperMasks.size()` bytes: the page bytes from the range's left
// edge, of which the first `readBytes` are on the page row; nullptr for a row past the page's
// end, all paper. `paperMasks` holds each byte's pels that lie on the page.
void appendRasterRow(const std::uint8_t* bytes, int readBytes, bool negative,
                     std::span<const std::uint8_t> paperMasks, std::vector<std::uint8_t>& out);

}  // namespace talven
