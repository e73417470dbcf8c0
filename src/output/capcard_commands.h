#pragma once
// PRINT CAPCard GO: the scan range, line by line, onto the page of a LaserMaster CAPCard
// through its extension of the BIOS printer service, each line at its place on the card's
// 300 dpi page (the start location of LOCATE). RANGE and LOCATE are scanning's; PAGE is the
// print submenu's form feed.

namespace talven {

struct System;

// Sets the scan resolution to 300 dpi (it stays so), takes the geometry of scanning (line
// width L = max(W, 318) bytes, each range row followed by zero bytes up to L) and hands every
// line to the card in a raster line block: x locX, y from locY + 1 on. A blip, a redraw and
// the end of the command. Without a range: the panel that asks for one, nothing sent.
[[noreturn]] void capCardGoCommand(System& system);

}  // namespace talven
