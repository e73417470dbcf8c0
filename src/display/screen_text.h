#pragma once
// Text on the graphics screen: the text cursor, unframed text and framed message panels, drawn
// with the current font and text attribute. Nothing here erases a panel: the caller's next
// refreshWindow paints the picture over it.

#include <cstdint>
#include <span>
#include <string_view>

#include "display/text_state.h"

namespace talven {

struct DisplayState;
struct System;

// Moves the text cursor; the left margin is set with it.
void setTextCursor(System& system, int x, int y, int leftMargin = 0);

// Texts are code page 437 bytes, ending at their end or at a zero byte.
std::span<const std::uint8_t> textBytes(std::string_view text);
void showText(System& system, std::string_view text);
void showBox(System& system, std::string_view text);
void drawChars(System& system, std::string_view text, int cells);
void drawBlanks(System& system, int cells);
void invertCells(System& system, int cells);
// One character at the text cursor with the current attribute and font; advances x by 8.
void drawScreenChar(System& system, std::uint8_t character);
// The height of a text line: that of the last character drawn.
int lineHeight(const System& system);

// The font slot of the menus, the lists and the version panel: the 8-row font (slot 1) on the
// 200-line CGA modes, the 14-row font (slot 0) elsewhere.
int menuFont(const DisplayState& display);

}  // namespace talven
