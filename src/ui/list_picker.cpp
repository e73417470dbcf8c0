/*
 * Shows a list of named entries in a grid and lets the user choose one by keyboard, mouse or first
 * letter. pickFromList repeats pickEntry and runs an action on each choice until the action asks
 * to leave or the user presses Esc. Each pickEntry builds a Picker, which draws the screen and
 * loops on readKey. The highlight and the last choice live in system.picker, so they outlast the
 * Picker and the next list opens at the last choice. Moves compute a column and row, and
 * normaliseGridPlace turns them into a valid index.
 */
#include "ui/list_picker.h"

#include <algorithm>
#include <string_view>

#include "core/system.h"
#include "display/refresh.h"
#include "platform/ascii.h"
#include "ui/keys.h"
#include "ui/list_screen.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The header; the list's title goes into the first line.
constexpr char kHeaderTemplate[] =
    "                                      \n"
    "  Select a Function and Press Enter \n"
    "        Press Esc to exit";
// The first header line must stay 38 characters wide, as the title is placed in it.
static_assert(std::string_view(kHeaderTemplate).find('\n') == 38);
static_assert(kPickColumns == kListColumns);

// Keeps a reference to the list, which must outlive it. The list needs at least one entry, because
// drawing shows the description of the highlighted one.
class Picker {
public:
    Picker(System& system, const PickList& list)
        : system_(system), list_(list), count_(static_cast<int>(list_.entries.size())) {
        system_.picker.listKind = list.kind;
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
                // Only Enter records the choice; Esc leaves lastPick as it was. The window is not
                // refreshed here, since the caller may open the list again.
                system_.picker.lastPick = system_.picker.pickIndex;
                return index();
            }
            // Mouse motion of a few mickeys is too slow to count.
            if (e.shift == motion::kSlow && e.step == 0) continue;
            // Entries run down the columns: with 10 rows, index 23 is column 2, row 3. Moves may
            // step one place outside the grid, as normalisePick brings them back.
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
                    // Aims at the grid's last cell, which is cut back to the last entry.
                    moveTo(normalisePick(kPickColumns - 1, kPickRows - 1, count_));
                    break;
                case key::kDown:
                    moveTo(normalisePick(column, row + 1, count_));
                    break;
                case key::kPgDn:
                    moveTo(normalisePick(column + 1, 0, count_));
                    break;
                default:
                    if (platform::isAsciiLetter(e.character())) jumpToLetter(e.character());
                    break;
            }
        }
    }

private:
    int index() const { return system_.picker.pickIndex; }

    std::string_view name(int i) const { return list_.entries[static_cast<std::size_t>(i)].name; }

    void draw() {
        drawListScreen(system_, {kHeaderTemplate, list_.title, kPickRows, kPickNameChars}, count_,
                       [this](int i) { return name(i); });
        const int last = system_.picker.lastPick;
        // lastPick may come from a longer list, so it is fitted to this one: with 10 rows and at
        // least 3 columns, 25 in a list of 12 becomes 11.
        system_.picker.pickIndex =
            static_cast<std::uint16_t>(normalisePick(last / kPickRows, last % kPickRows, count_));
        showDescription();
        invertHighlight();
        system_.text.leftMargin = 0;
        // Drops motion gathered before the list was ready, which would otherwise move the
        // highlight at once.
        flushMouse(system_);
    }

    void showDescription() {
        showListDescription(system_, list_.entries[static_cast<std::size_t>(index())].description);
    }

    void invertHighlight() { invertListHighlight(system_, kPickRows, index()); }

    // The old highlight must be inverted back before pickIndex changes, because invertHighlight
    // works on the current index. Moving to the same entry inverts it twice and leaves it
    // highlighted.
    void moveTo(int next) {
        invertHighlight();
        system_.picker.pickIndex = static_cast<std::uint16_t>(next);
        showDescription();
        invertHighlight();
    }

    // The next entry after the highlighted one (wrapping) whose name starts with `letter`.
    void jumpToLetter(std::uint8_t letter) {
        if (auto i =
                nextPlaceStartingWith(index(), count_, letter, [this](int j) { return name(j); })) {
            moveTo(*i);
        }
    }

    System& system_;
    const PickList& list_;
    // Must stay declared after list_, from which its initialiser reads the size.
    int count_;
};

}  // namespace

// Rows are settled first, because leaving a column at the top or bottom changes the column, which
// may then wrap. With 10 rows, 3 columns and 25 entries, going up from index 0 gives row 9 of
// column 2, place 29, cut back to 24. An empty list gives 0.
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

std::optional<int> pickEntry(System& system, const PickList& list) {
    Picker picker(system, list);
    return picker.run();
}

void pickFromList(System& system, const PickList& list, const PickAction& action) {
    for (;;) {
        // The list is drawn afresh on each round, with the highlight on the entry just chosen.
        const std::optional<int> entry = pickEntry(system, list);
        // Esc has already refreshed the window inside run, so only the Leave path does it here.
        if (!entry) return;
        if (action(system, *entry) == AfterPick::Leave) {
            refreshWindow(system);
            return;
        }
    }
}

}  // namespace talven
