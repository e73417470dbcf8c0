#pragma once
// Text on the graphics screen: the text cursor, unframed text, framed message panels, the
// setting-changed panel and the page-number prompt. Nothing here erases a panel: the caller's
// next refreshWindow paints the picture over it.

#include <cstdint>
#include <string_view>

#include "ui/keys.h"

namespace talven {

struct System;

struct TextCursor {
    int x = 0;           // pel column of the next character (any pel)
    int y = 0;           // pel row of the top of the next character
    int leftMargin = 0;  // where a carriage return in unframed text goes back to
};

// Moves the text cursor; the left margin is set with it.
void setTextCursor(System& system, int x, int y, int leftMargin = 0);

// Texts are code page 437 bytes, ending at their end or at a zero byte.
void showText(System& system, std::string_view text);
void showBox(System& system, std::string_view text);
void drawChars(System& system, std::string_view text, int cells);
void drawBlanks(System& system, int cells);
void invertCells(System& system, int cells);
// One character at the text cursor with the current attribute and font; advances x by 8.
void drawScreenChar(System& system, std::uint8_t character);

// The standard confirmation panel; waits for a key, blips, redraws and ends the command.
[[noreturn]] void settingChanged(System& system, std::string_view title, std::string_view value);
// "Enter Page:" prompt; the number is left in the edit buffer.
KeyEvent askPage(System& system);

}  // namespace talven
