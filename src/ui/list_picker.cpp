#include "ui/list_picker.h"

#include <algorithm>
#include <array>

#include "core/system.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The header: the list's title goes into the first line from column 10.
constexpr char kHeaderTemplate[] =
    "                                      \n"
    "  Select a Function and Press Enter \n"
    "        Press Esc to exit";
constexpr std::size_t kTitleAt = 10;
constexpr std::size_t kTitleChars = 20;
static_assert(std::string_view(kHeaderTemplate).find('\n') == 38);
constexpr int kHeaderX = 112;

// The grid: nine lines of 56 cells, entry i's name at line i mod 9, column 1 + 14 × (i / 9).
constexpr std::size_t kGridCells = 56;
constexpr std::size_t kGridLine = kGridCells + 1;  // and the line feed
constexpr std::size_t kColumnCells = 14;
constexpr int kGridX = 48;
constexpr int kGridLineOffset = 6;  // the grid's frame starts 6 lines down

constexpr int kDescriptionX = 48;
constexpr int kDescriptionLine = 5;
constexpr int kDescriptionCells = 74;

// The highlight covers the name's cells and the blanks around them.
constexpr int kHighlightX = 64;
constexpr int kHighlightStep = 8 * static_cast<int>(kColumnCells);
constexpr int kHighlightCells = 13;

constexpr std::uint8_t upper(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}
constexpr bool isLetter(std::uint8_t c) {
    return upper(c) >= 'A' && upper(c) <= 'Z';
}

class Picker {
public:
    Picker(System& system, ListKind kind)
        : system_(system), list_(pickList(kind)), count_(static_cast<int>(list_.entries.size())) {
        system_.picker.listKind = kind;
    }

    std::optional<int> run() {
        draw();
        for (;;) {
            const KeyEvent e = readKey(system_);
            if (e.index == key::kEsc) {
                refreshWindow(system_);
                return std::nullopt;
            }
            if (e.index == key::kEnter) {
                system_.picker.lastPick = system_.picker.pickIndex;
                return index();
            }
            // Mouse motion of a few mickeys is too slow to count.
            if (e.shift == motion::kSlow && e.step == 0) continue;
            const int column = index() / kPickRows;
            const int row = index() % kPickRows;
            switch (e.index) {
                case key::kHome:
                    moveTo(normalisePick(0, 0, count_));
                    break;
                case key::kUp:
                    moveTo(normalisePick(column, row - 1, count_));
                    break;
                case key::kPgUp:
                    moveTo(normalisePick(column, 0, count_));
                    break;
                case key::kLeft:
                    moveTo(normalisePick(column - 1, row, count_));
                    break;
                case key::kRight:
                    moveTo(normalisePick(column + 1, row, count_));
                    break;
                case key::kEnd:
                    moveTo(normalisePick(kPickColumns - 1, kPickRows - 1, count_));
                    break;
                case key::kDown:
                    moveTo(normalisePick(column, row + 1, count_));
                    break;
                case key::kPgDn:
                    moveTo(normalisePick(column + 1, 0, count_));
                    break;
                default:
                    if (isLetter(e.character())) jumpToLetter(upper(e.character()));
                    break;
            }
        }
    }

private:
    int index() const { return system_.picker.pickIndex; }
    int lineHeight() const { return system_.fonts.current().height(); }

    void draw() {
        system_.fonts.currentFont = menuFont(system_.display);
        refreshWindow(system_);
        const int lh = lineHeight();

        std::array<char, sizeof kHeaderTemplate> header{};
        std::copy(std::begin(kHeaderTemplate), std::end(kHeaderTemplate), header.begin());
        const std::size_t titleChars = std::min(list_.title.size(), kTitleChars);
        std::copy_n(list_.title.begin(), titleChars, header.begin() + kTitleAt);
        setTextCursor(system_, kHeaderX, 0, kHeaderX);
        showBox(system_, std::string_view(header.data(), header.size() - 1));

        std::array<char, kPickRows * kGridLine - 1> grid{};
        grid.fill(' ');
        for (int line = 1; line < kPickRows; ++line) {
            grid[static_cast<std::size_t>(line) * kGridLine - 1] = '\n';
        }
        for (int i = 0; i < count_; ++i) {
            const std::string_view name =
                list_.entries[static_cast<std::size_t>(i)].name.substr(0, kPickNameChars);
            const std::size_t at = static_cast<std::size_t>(i % kPickRows) * kGridLine + 1 +
                                   kColumnCells * static_cast<std::size_t>(i / kPickRows);
            std::copy(name.begin(), name.end(), grid.begin() + static_cast<std::ptrdiff_t>(at));
        }
        setTextCursor(system_, kGridX, kGridLineOffset * lh, kGridX);
        showBox(system_, std::string_view(grid.data(), grid.size()));

        const int last = system_.picker.lastPick;
        system_.picker.pickIndex =
            static_cast<std::uint16_t>(normalisePick(last / kPickRows, last % kPickRows, count_));
        showDescription();
        invertHighlight();
        system_.text.leftMargin = 0;
        flushMouse(system_);
    }

    void showDescription() {
        setTextCursor(system_, kDescriptionX, kDescriptionLine * lineHeight(), 0);
        drawChars(system_, list_.entries[static_cast<std::size_t>(index())].description,
                  kDescriptionCells);
    }

    void invertHighlight() {
        const int lh = lineHeight();
        const int column = index() / kPickRows;
        const int row = index() % kPickRows;
        setTextCursor(system_, kHighlightX + kHighlightStep * column,
                      kGridLineOffset * lh + (row + 1) * lh, 0);
        invertCells(system_, kHighlightCells);
    }

    void moveTo(int next) {
        invertHighlight();
        system_.picker.pickIndex = static_cast<std::uint16_t>(next);
        showDescription();
        invertHighlight();
    }

    // The next entry after the highlighted one (wrapping) whose name starts with `letter`.
    void jumpToLetter(std::uint8_t letter) {
        for (int step = 1; step < count_; ++step) {
            const int i = (index() + step) % count_;
            const std::string_view name = list_.entries[static_cast<std::size_t>(i)].name;
            if (!name.empty() && upper(static_cast<std::uint8_t>(name.front())) == letter) {
                moveTo(i);
                return;
            }
        }
    }

    System& system_;
    const PickList& list_;
    int count_;
};

}  // namespace

int normaliseGridPlace(int column, int row, int count, int rows, int columns) {
    if (count <= 0) return 0;
    if (row < 0) {
        row = rows - 1;
        --column;
    } else if (row >= rows) {
        row = 0;
        ++column;
    }
    if (column >= columns) {
        column = 0;
    } else if (column < 0) {
        column = columns - 1;
    }
    // A place past the end walks back row by row, into the previous column when it must.
    return std::min(column * rows + row, count - 1);
}

int normalisePick(int column, int row, int count) {
    return normaliseGridPlace(column, row, count, kPickRows, kPickColumns);
}

std::optional<int> pickEntry(System& system, ListKind kind) {
    Picker picker(system, kind);
    return picker.run();
}

void pickFromList(System& system, ListKind kind, const PickAction& action) {
    for (;;) {
        const std::optional<int> entry = pickEntry(system, kind);
        if (!entry) return;
        if (action(system, *entry) == AfterPick::Leave) {
            refreshWindow(system);
            return;
        }
    }
}

}  // namespace talven
