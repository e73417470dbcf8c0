#pragma once
// The panels that wait for the user: the setting-changed panel and the page-number prompt.
// Plain text and framed panels are drawn by the display's screen text.

#include <cstdint>
#include <optional>
#include <string_view>

#include "display/screen_text.h"
#include "ui/keys.h"

namespace talven {

struct System;

// The standard confirmation panel; waits for a key, blips, redraws and ends the command.
[[noreturn]] void settingChanged(System& system, std::string_view title, std::string_view value);
// "Enter Page:" prompt; the number is left in the edit buffer.
KeyEvent askPage(System& system);
// A blop and a framed question at (x, y), answered with Enter (true) or Esc (false).
bool askEnterOrEsc(System& system, std::string_view text, int x, int y);
// A framed question at (x, y) answered with one key: its character code (0 for a key without
// one), or nothing for Esc.
std::optional<std::uint8_t> askKeyCharacter(System& system, std::string_view text, int x, int y);

}  // namespace talven
