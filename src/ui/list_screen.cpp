#include "ui/list_screen.h"

#include <algorithm>
#include <string>

#include "core/system.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "platform/ascii.h"

namespace talven {

namespace {

// The header's first line takes the title from column 10.
constexpr std::size_t kTitleAt = 10;
constexpr int kHeaderX = 112;

// The grid: a name at line place mod rows, from cell 1 + 14 × (place / rows) of the line.
constexpr std::size_t kGridCells = kListColumnCells * kListColumns;
constexpr std::size_t kGridLine = kGridCells + 1;  // and the line feed
constexpr int kGridX = 48;
constexpr int kGridLineOffset = 6;  // the grid's frame starts 6 lines down

constexpr int kDescriptionX = 48;
constexpr int kDescriptionLine = 5;
constexpr int kDescriptionCells = 74;

// The highlight covers a name's leading blank and 12 cells after it; the grid's text starts
// two cells (the frame and its margin) right of the panel's left edge.
constexpr int kHighlightX = kGridX + 16;
constexpr int kHighlightStep = 8 * static_cast<int>(kListColumnCells);
constexpr int kHighlightCells = 13;

int lineHeightOf(const System& system) {
    return system.fonts.current().height();
}

}  // namespace

void drawListScreen(System& system, const ListScreen& screen, int count, const ListName& name) {
    system.fonts.currentFont = menuFont(system.display);
    refreshWindow(system);
    const int lh = lineHeightOf(system);

    std::string header(screen.header);
    const std::string_view title = screen.title.substr(0, kListTitleChars);
    header.replace(kTitleAt, title.size(), title);
    setTextCursor(system, kHeaderX, 0, kHeaderX);
    showBox(system, header);

    const auto rows = static_cast<std::size_t>(screen.rows);
    std::string grid(rows * kGridLine - 1, ' ');
    for (std::size_t line = 1; line < rows; ++line) grid[line * kGridLine - 1] = '\n';
    for (int place = 0; place < count; ++place) {
        const std::string_view shown = name(place).substr(0, screen.nameChars);
        const auto p = static_cast<std::size_t>(place);
        grid.replace((p % rows) * kGridLine + 1 + kListColumnCells * (p / rows), shown.size(),
                     shown);
    }
    setTextCursor(system, kGridX, kGridLineOffset * lh, kGridX);
    showBox(system, grid);
}

void showListDescription(System& system, std::string_view description) {
    setTextCursor(system, kDescriptionX, kDescriptionLine * lineHeightOf(system), 0);
    drawChars(system, description, kDescriptionCells);
}

void invertListHighlight(System& system, int rows, int place) {
    const int lh = lineHeightOf(system);
    const int column = place / rows;
    const int row = place % rows;
    setTextCursor(system, kHighlightX + kHighlightStep * column,
                  kGridLineOffset * lh + (row + 1) * lh, 0);
    invertCells(system, kHighlightCells);
}

std::optional<int> nextPlaceStartingWith(int from, int count, std::uint8_t letter,
                                         const ListName& name) {
    for (int step = 1; step < count; ++step) {
        const int place = (from + step) % count;
        const std::string_view n = name(place);
        if (!n.empty() && platform::asciiUpper(static_cast<std::uint8_t>(n.front())) ==
                              platform::asciiUpper(letter)) {
            return place;
        }
    }
    return std::nullopt;
}

}  // namespace talven
