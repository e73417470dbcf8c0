#pragma once
// FAT BITS ("Edit Fat Bits", an entry of the alteration list and Alt-Z in view mode): the page
// one pel at a time in the eight-times magnified view, where every page pel is an 8 × 8 block
// of the screen. Enter sets the pel under the pointer, the space bar clears it, and each change
// shows at once; Esc goes back to the normal view at the same window position.

namespace talven {

struct System;
struct KeyEvent;

// The editor; it ends only with Esc (after which the alteration list, when it was started from
// there, is shown again).
void editFatBits(System& system);

// The hook of PointerMode::FatBits: the space bar clears the pel under the pointer. Never ends
// the loop.
bool fatBitsKeyHook(System& system, const KeyEvent& key);

}  // namespace talven
