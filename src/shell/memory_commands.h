#pragma once
// The memory commands of ENVIRN CONFIG VIRT: the page width, EMS for the page, and the Memory
// Allocation panel. Each ends the command with its panel.

#include <cstdint>

namespace talven {

struct System;

// The page store's width change: `rowBytes` (128, 256, 512 or 1024) is stored, the length and
// the scroll limits follow, the page is erased (even at the same width) and the page window
// goes back to the page start.
void setPageWidth(System& system, std::uint16_t rowBytes);

// VIRT 1024 … 8192 (`rowBytes` 128 … 1024): the width change and its panel.
[[noreturn]] void setPageWidthCommand(System& system, std::uint16_t rowBytes);

// VIRT EMS ALL (0) and 128 … D-4M (the amount in KB): EMS pages for the page, which grows by
// blank rows; refused while EMS is held (release it first) or when there is no driver.
[[noreturn]] void allocateEmsCommand(System& system, std::int16_t kilobytes);

// VIRT EMS UNALLOC: every EMS page back; the page shrinks to the conventional blocks.
[[noreturn]] void releaseEmsCommand(System& system);

// VIRT DISPLAY: the Memory Allocation panel.
[[noreturn]] void memoryPanelCommand(System& system);

}  // namespace talven
