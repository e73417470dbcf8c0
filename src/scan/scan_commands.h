#pragma once
// The commands of SCAN IX-12 and SCAN PRINCTN (both branches drive the same scanner driver on
// interrupt 7Fh): RANGE and LOCATE, which the CAPCard shares, the scan defaults of DEFAULT,
// and SCAN itself.

#include <cstdint>

namespace talven {

struct System;

// RANGE: the two-corner selection; on Enter its corners become the scan range.
void scanRangeCommand(System& system);
// LOCATE: the pointer, moved to the start location; Enter records its byte column and row as
// locX and locY, Esc keeps the old location.
void locateCommand(System& system);

// DEFAULT HREDUC, RESOL, MODE, DENSITY: the value is stored and confirmed with the panel "The
// default Scanner Data has been changed to:"; after a key, a blip, a redraw and the end of the
// command. The values are the stored ones (HREDUC 00h, 40h, 80h; RESOL 00h … 30h; MODE 00h,
// 04h, 08h; DENSITY 00h, 01h, 02h).
[[noreturn]] void selectScanReduction(System& system, std::uint8_t reduction);
[[noreturn]] void selectScanResolution(System& system, std::uint8_t resolution);
[[noreturn]] void selectScanMode(System& system, std::uint8_t mode);
[[noreturn]] void selectScanDensity(System& system, std::uint8_t density);

// SCAN: the paper, line by line, into the scan range.
[[noreturn]] void scanCommand(System& system);

}  // namespace talven
