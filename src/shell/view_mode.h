#pragma once
// View mode: the page window fills the screen and the keys move it over the page.

namespace talven {

struct System;

// Entered by a jump, never returns; leaves only through the unwinds and the menu entries.
[[noreturn]] void viewMode(System& system);

}  // namespace talven
