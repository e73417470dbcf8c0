#pragma once
// ENVIRN MACROS 1 … 9: editing a keyboard macro slot.

namespace talven {

struct System;

// Edits macro slot `digit` (1-9, 0 = the tenth slot) in the prompt line; ends the command.
[[noreturn]] void macroEntry(System& system, int digit);

}  // namespace talven
