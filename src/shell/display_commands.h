#pragma once
// The display commands: the video card list (ENVIRN SCREEN VIDEO, also ENVIRN CONFIG SCREEN
// VIDEO), the colour planes (ENVIRN SCREEN COLOR 1 / 4) and the colour keys of view mode.

#include <cstdint>

namespace talven {

struct System;
struct PickList;

// The video card list as the picker shows it.
const PickList& videoList();

// The video card list: the picker over its 31 rows. Choosing a row runs the row; Esc returns.
void videoListCommand(System& system);

// Row `row` (0-30) of the video list: its adapter check and mode set-up, then view mode
// whether the check passed or not (a failed check changes nothing; the STB row sets nothing).
[[noreturn]] void runVideoRow(System& system, int row);
// F5 and F6 of view mode: the CGA High and CGA Med rows.
[[noreturn]] void cgaHighRow(System& system);
[[noreturn]] void cgaMedRow(System& system);

// ENVIRN SCREEN COLOR 1 / 4: `colourPlanes`, and the planes in use on the mode in force (four
// only where the mode has four); the setting-changed panel ends the command.
[[noreturn]] void colourPlanesCommand(System& system, std::uint8_t planes);

// F3 and F4 of view mode: the next background/border colour and the next CGA palette.
void cycleBorder(System& system);
void cyclePalette(System& system);

}  // namespace talven
