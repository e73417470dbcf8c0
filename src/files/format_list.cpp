#include "files/format_list.h"

#include <algorithm>
#include <array>

#include "core/system.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "files/file_commands.h"
#include "ui/keys.h"
#include "ui/list_picker.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The header's first line holds the command's title from column 10.
constexpr std::size_t kTitleAt = 10;
constexpr std::size_t kTitleChars = 20;
static_assert(kFormatListHeader[38] == '\n');
constexpr int kHeaderX = 112;

// The grid: fourteen lines of four 14-cell columns, a label from the second cell of its column.
constexpr std::size_t kColumnCells = 14;
constexpr std::size_t kGridCells = kColumnCells * kFormatColumns;
constexpr std::size_t kGridLine = kGridCells + 1;  // and the line feed
constexpr int kGridX = 48;
constexpr int kGridLineOffset = 6;  // the grid's frame starts 6 lines down
static_assert(kLabelChars + 2 == kColumnCells);

constexpr int kDescriptionX = 48;
constexpr int kDescriptionLine = 5;
constexpr int kDescriptionCells = 74;

// The highlight covers a cell's leading blank and the label's 12 cells; the grid's text starts
// two cells (the frame and its margin) right of the panel's left edge.
constexpr int kHighlightX = kGridX + 16;
constexpr int kHighlightStep = 8 * static_cast<int>(kColumnCells);
constexpr int kHighlightCells = 13;

// Of mouse motion only fast horizontal motion moves the highlight, a column per 20 such events.
constexpr int kMotionEventsPerMove = 20;

constexpr std::uint8_t upper(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}
constexpr bool isLetter(std::uint8_t c) {
    return upper(c) >= 'A' && upper(c) <= 'Z';
}

bool isMotionKey(std::uint16_t index) {
    return index == key::kLeft || index == key::kRight || index == key::kUp || index == key::kDown;
}

class FormatList {
public:
    FormatList(System& system, FileCommand command)
        : system_(system),
          command_(command),
          offered_(offeredChoices(command)),
          count_(static_cast<int>(std::min<std::size_t>(offered_.count, kMaxFormatCells))) {}

    std::optional<std::size_t> run() {
        draw();
        int motionEvents = 0;
        for (;;) {
            bool fromMouse = false;
            const KeyEvent e = readKeyWithSource(system_, fromMouse);
            if (e.index == key::kEsc) return std::nullopt;
            if (e.index == key::kEnter) {
                remembered() = static_cast<std::uint8_t>(position_);
                return offered_.positions[static_cast<std::size_t>(position_)];
            }
            if (fromMouse && isMotionKey(e.index)) {
                if (e.shift != motion::kFastHorizontal) continue;
                if (++motionEvents < kMotionEventsPerMove) continue;
                motionEvents = 0;
            }
            const int column = position_ / kFormatRows;
            const int row = position_ % kFormatRows;
            switch (e.index) {
                case key::kHome:
                    moveTo(0, 0);
                    break;
                case key::kUp:
                    moveTo(column, row - 1);
                    break;
                case key::kDown:
                    moveTo(column, row + 1);
                    break;
                case key::kPgUp:
                    moveTo(column, 0);
                    break;
                case key::kPgDn:
                    moveTo(column, kFormatRows - 1);
                    break;
                case key::kLeft:
                    moveTo(column - 1, row);
                    break;
                case key::kRight:
                    moveTo(column + 1, row);
                    break;
                case key::kEnd:
                    moveTo(kFormatColumns - 1, kFormatRows - 1);
                    break;
                default:
                    if (isLetter(e.character())) jumpToLetter(upper(e.character()));
                    break;
            }
        }
    }

private:
    std::uint8_t& remembered() { return system_.files.formatPositions[rememberedSlot(command_)]; }
    const FormatChoice& choice(int position) const {
        return formatList()[offered_.positions[static_cast<std::size_t>(position)]];
    }
    int lineHeight() const { return system_.fonts.current().height(); }

    void draw() {
        system_.fonts.currentFont = menuFont(system_.display);
        refreshWindow(system_);
        const int lh = lineHeight();

        std::array<char, sizeof kFormatListHeader> header{};
        std::copy(std::begin(kFormatListHeader), std::end(kFormatListHeader), header.begin());
        const std::string_view title = commandTitle(command_).substr(0, kTitleChars);
        std::copy(title.begin(), title.end(), header.begin() + kTitleAt);
        setTextCursor(system_, kHeaderX, 0, kHeaderX);
        showBox(system_, std::string_view(header.data(), header.size() - 1));

        std::array<char, kFormatRows * kGridLine - 1> grid{};
        grid.fill(' ');
        for (int line = 1; line < kFormatRows; ++line) {
            grid[static_cast<std::size_t>(line) * kGridLine - 1] = '\n';
        }
        for (int p = 0; p < count_; ++p) {
            const std::string_view label = choice(p).label.substr(0, kLabelChars);
            const std::size_t at = static_cast<std::size_t>(p % kFormatRows) * kGridLine + 1 +
                                   kColumnCells * static_cast<std::size_t>(p / kFormatRows);
            std::copy(label.begin(), label.end(), grid.begin() + static_cast<std::ptrdiff_t>(at));
        }
        setTextCursor(system_, kGridX, kGridLineOffset * lh, kGridX);
        showBox(system_, std::string_view(grid.data(), grid.size()));

        const int last = remembered();
        position_ = normaliseFormatPosition(last / kFormatRows, last % kFormatRows, count_);
        showDescription();
        invertHighlight();
        system_.text.leftMargin = 0;
        flushMouse(system_);
    }

    void showDescription() {
        setTextCursor(system_, kDescriptionX, kDescriptionLine * lineHeight(), 0);
        drawChars(system_, choice(position_).description, kDescriptionCells);
    }

    void invertHighlight() {
        const int lh = lineHeight();
        const int column = position_ / kFormatRows;
        const int row = position_ % kFormatRows;
        setTextCursor(system_, kHighlightX + kHighlightStep * column,
                      kGridLineOffset * lh + (row + 1) * lh, 0);
        invertCells(system_, kHighlightCells);
    }

    void moveTo(int column, int row) {
        invertHighlight();
        position_ = normaliseFormatPosition(column, row, count_);
        showDescription();
        invertHighlight();
    }

    // The next choice after the highlighted one (wrapping) whose label starts with `letter`.
    void jumpToLetter(std::uint8_t letter) {
        for (int step = 1; step < count_; ++step) {
            const int p = (position_ + step) % count_;
            const std::string_view label = choice(p).label;
            if (!label.empty() && upper(static_cast<std::uint8_t>(label.front())) == letter) {
                const int column = p / kFormatRows;
                moveTo(column, p - column * kFormatRows);
                return;
            }
        }
    }

    System& system_;
    FileCommand command_;
    OfferedChoices offered_;
    int count_;
    int position_ = 0;
};

}  // namespace

std::size_t rememberedSlot(FileCommand command) {
    switch (command) {
        case FileCommand::Read:
        case FileCommand::Info:
            return 0;
        case FileCommand::Merge:
            return 1;
        case FileCommand::Save:
            return 2;
    }
    return 0;
}

std::optional<std::size_t> pickFormat(System& system, FileCommand command) {
    FormatList list(system, command);
    return list.run();
}

int normaliseFormatPosition(int column, int row, int count) {
    return normaliseGridPlace(column, row, count, kFormatRows, kFormatColumns);
}

}  // namespace talven
