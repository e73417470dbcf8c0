#pragma once
// The format list: the screen READ, MERGE, SAVE and INFO open with. A framed header with the
// command's title, a description line, and a framed grid of the formats the command offers, four
// columns of fourteen filled column by column; the cursor keys move a highlight, a letter jumps
// to the next format that starts with it, Enter chooses and Esc leaves. Each command comes back
// to the position it chose last (READ and INFO share theirs) for as long as the program runs.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/format_registry.h"

namespace talven {

struct System;

inline constexpr int kFormatRows = 14;
inline constexpr int kFormatColumns = 4;
inline constexpr int kMaxFormatCells = kFormatRows * kFormatColumns;

inline constexpr char kFormatListHeader[] =
    "                                      \n"
    "Select a File Format and Press Enter \n"
    "        Press Esc to exit";

// Which of the remembered positions (FileState::formatPositions) a command uses.
std::size_t rememberedSlot(FileCommand command);

// Shows the command's list and reads keys until Enter, which remembers the highlighted
// position for the command and returns the choice's position in formatList(), or Esc, which
// returns nothing (the caller redraws the page window and ends the command).
std::optional<std::size_t> pickFormat(System& system, FileCommand command);

// A position moved to column `column`, row `row` and brought back into a list of `count`
// choices: a row before the first goes to the last row of the previous column and a row past the
// last to the first row of the next, columns wrap around, and a place past the list's end backs
// up row by row until it falls on a choice.
int normaliseFormatPosition(int column, int row, int count);

}  // namespace talven
