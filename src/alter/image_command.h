#pragma once
// IMAGE: the alteration list. Enter runs the highlighted operation; the list then comes back
// with the same entry highlighted, unless the operation's range selection was left with Esc,
// which returns to the menu, as Esc in the list does.

namespace talven {

struct System;

void imageCommand(System& system);

}  // namespace talven
