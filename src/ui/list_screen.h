#pragma once
// The screen of a list too long for a menu, shared by the list picker and the format list: a
// framed header whose first line holds the list's title, a description line under it, and a
// framed grid of names in four columns of 14 cells, filled column by column, over which a
// highlight moves. What the keys do and which place is highlighted first belong to each list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace talven {

struct System;

inline constexpr int kListColumns = 4;
inline constexpr std::size_t kListColumnCells = 14;
inline constexpr std::size_t kListTitleChars = 20;  // what the header shows of a title

struct ListScreen {
    std::string_view header;    // three lines; the title is written over the first from column 10
    std::string_view title;     // up to kListTitleChars of it are shown
    int rows = 0;               // grid lines
    std::size_t nameChars = 0;  // what the grid shows of a name
};

// The name at a place of the grid.
using ListName = std::function<std::string_view(int place)>;

// Takes the menu font, redraws the page window, and draws the header and the grid with the
// names of places 0 to count - 1.
void drawListScreen(System& system, const ListScreen& screen, int count, const ListName& name);
// Writes over the description line.
void showListDescription(System& system, std::string_view description);
// Inverts the highlight on `place` of a grid of `rows` lines: drawn twice, it is gone.
void invertListHighlight(System& system, int rows, int place);

// The first place after `from`, wrapping, whose name starts with `letter` in either case.
std::optional<int> nextPlaceStartingWith(int from, int count, std::uint8_t letter,
                                         const ListName& name);

}  // namespace talven
