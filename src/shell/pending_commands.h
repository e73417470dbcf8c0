#pragma once
// The stand-in for the menu commands whose subsystems are not built yet, so that the menu tree
// is complete now. Every leaf bound to it names, in the tree, the command that will replace it.

namespace talven {

struct System;

// The not-installed panel (blip, blop, blip, the panel, a key, a redraw) and the end of the
// command, as for an item without a handler.
[[noreturn]] void commandNotBuiltYet(System& system);

}  // namespace talven
