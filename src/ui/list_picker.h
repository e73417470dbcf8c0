#pragma once
// The list picker: one screen for the lists too long for a menu (video cards, fill patterns,
// image alterations). A framed header with the list's title, a description line, and a framed
// grid of up to 36 names in four columns of nine; the cursor keys move a highlight, a letter
// jumps to the next name that starts with it, Enter chooses and Esc leaves. What an entry does
// belongs to the list's owner, which gets the chosen entry's index.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "ui/list_screen.h"
#include "ui/picker_state.h"

namespace talven {

struct System;

inline constexpr int kPickRows = 9;
inline constexpr int kPickColumns = 4;
inline constexpr int kMaxPickEntries = kPickRows * kPickColumns;
inline constexpr std::size_t kPickNameChars = 9;  // what the grid shows of a name

struct ListEntry {
    std::string_view name;         // at most 9 characters
    std::string_view description;  // the help line under the header
};

// A list as the picker shows it. Each list's owner keeps its own table, whose rows carry what
// an entry does next to its name and help line, and hands the picker a view of it.
struct PickList {
    ListKind kind = ListKind::Video;
    std::string_view title;  // 20 characters, written into the header's first line
    std::span<const ListEntry> entries;
};

// The names and help lines of an owner's table, row by row: every row has a `name` and a
// `description`.
template <typename Row, std::size_t N>
constexpr std::array<ListEntry, N> pickEntriesOf(const std::array<Row, N>& rows) {
    std::array<ListEntry, N> entries{};
    for (std::size_t i = 0; i < N; ++i) entries[i] = {rows[i].name, rows[i].description};
    return entries;
}

// Whether the picker can show `list`: a title of 20 characters, at most 36 entries, and every
// name one the grid shows whole.
constexpr bool fitsThePicker(const PickList& list) {
    if (list.title.size() != kListTitleChars ||
        list.entries.size() > static_cast<std::size_t>(kMaxPickEntries)) {
        return false;
    }
    for (const ListEntry& e : list.entries) {
        if (e.name.empty() || e.name.size() > kPickNameChars) return false;
    }
    return true;
}

// What the picker does after an entry's action returned: show the list again (highlight on
// the entry just run), or leave (the action's own range selection was abandoned with Esc).
enum class AfterPick : std::uint8_t { ShowAgain, Leave };
using PickAction = std::function<AfterPick(System&, int entry)>;

// Shows `list` and reads keys until Enter, which records the highlighted entry as `lastPick`
// and returns its index, or Esc, which redraws the page window and returns nothing.
std::optional<int> pickEntry(System& system, const PickList& list);

// The command body shared by the list commands: pick, run the action, and show the list again
// until Esc or until the action asks to leave (or ends the command itself).
void pickFromList(System& system, const PickList& list, const PickAction& action);

// `index` moved by a cursor key and brought back into a list of `count` entries: a row before
// the first goes to the last row of the previous column and a row past the last to the first
// row of the next, columns wrap around, and a place past the list's end backs up to the last
// entry before it.
int normalisePick(int column, int row, int count);
// The same rule for any grid of `rows` rows and `columns` columns, filled column by column
// (the format list uses it too).
int normaliseGridPlace(int column, int row, int count, int rows, int columns);

}  // namespace talven
