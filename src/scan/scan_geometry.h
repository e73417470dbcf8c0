#pragma once
// The geometry SCAN and the CAPCard's GO share: the scan range as the current range, its size,
// and the line width and line count of a transfer at a resolution, with the transfer window
// set up for them. Also the panels of scanning, which end the command.

#include <cstdint>
#include <string_view>

namespace talven {

struct System;

// The scanner's full line (bytes) and full page (lines) at each resolution, by
// `scanResolution` >> 4: 75, 150, 200 and 300 dpi.
inline constexpr std::uint16_t kFullLineBytes[] = {79, 159, 212, 318};
inline constexpr std::uint16_t kFullPageLines[] = {877, 1754, 2339, 3508};

struct ScanGeometry {
    std::uint16_t widthBytes = 0;  // W, of the range
    std::uint16_t height = 0;      // H, rows of the range
    std::uint16_t lineBytes = 0;   // L = max(W, full line)
    std::uint16_t lines = 0;       // N = max(H, full page)
};

// Takes the scan range as the current range; a range with no width or no height ends the
// command with the panel that asks for one. Otherwise the range is normalised, L and N become
// the file's row bytes and rows, and the transfer window is the range, ready to be set up.
ScanGeometry prepareScanGeometry(System& system);

// A panel of scanning at pel (64, 32): shown, a key, a blip, the page window redrawn, and the
// end of the command.
[[noreturn]] void scanPanel(System& system, std::string_view text);

}  // namespace talven
