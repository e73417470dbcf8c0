/*
 * Lets the user pick a format from a grid of labels and returns its position in formatList(), or
 * nothing for Esc. The choices offered for the command are laid out column by column, and keys or
 * fast mouse motion move one highlight, with the description following it. The highlighted place
 * is remembered at Enter, so the next list of the same kind opens there.
 */
#include "files/format_list.h"

#include <algorithm>
#include <string_view>

#include "core/system.h"
#include "display/refresh.h"
#include "files/file_commands.h"
#include "platform/ascii.h"
#include "ui/keys.h"
#include "ui/list_picker.h"
#include "ui/list_screen.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The command's title goes into the header's first line, 38 cells wide.
static_assert(kFormatListHeader[38] == '\n');
// Places are computed with the format list's sizes but drawn by the shared list screen, so the two
// must agree.
static_assert(kFormatColumns == kListColumns);
static_assert(kLabelChars + 2 == kListColumnCells);

// Of mouse motion only fast horizontal motion moves the highlight, a column per 20 such events.
constexpr int kMotionEventsPerMove = 20;

// Mouse motion arrives under the arrow keys' indexes, so only fromMouse tells the two apart.
bool isMotionKey(std::uint16_t index) {
    return index == key::kLeft || index == key::kRight || index == key::kUp || index == key::kDown;
}

class FormatList {
public:
    // offered_ must stay declared before count_, which is computed from it.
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
                // Slow or vertical motion is dropped uncounted. Fast events 1 to 19 are swallowed
                // and the twentieth acts as one Left or Right; the count runs on across changes of
                // direction.
                if (e.shift != motion::kFastHorizontal) continue;
                if (++motionEvents < kMotionEventsPerMove) continue;
                motionEvents = 0;
            }
            // Places run down each column: place kFormatRows + 2 is column 1, row 2.
            const int column = position_ / kFormatRows;
            const int row = position_ % kFormatRows;
            switch (e.index) {
                case key::kHome:
                    moveTo(0, 0);
                    break;
                case key::kUp:
                    // The row or column may fall outside the grid here and below; moveTo
                    // normalises it.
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
                    if (platform::isAsciiLetter(e.character())) jumpToLetter(e.character());
                    break;
            }
        }
    }

private:
    std::uint8_t& remembered() { return system_.files.formatPositions[rememberedSlot(command_)]; }
    const FormatChoice& choice(int position) const {
        return formatList()[offered_.positions[static_cast<std::size_t>(position)]];
    }
    std::string_view label(int position) const { return choice(position).label; }

    void draw() {
        drawListScreen(system_,
                       {kFormatListHeader, commandTitle(command_), kFormatRows, kLabelChars},
                       count_, [this](int p) { return label(p); });
        const int last = remembered();
        // The remembered byte is normalised against the current count before it is used as a
        // place.
        position_ = normaliseFormatPosition(last / kFormatRows, last % kFormatRows, count_);
        showDescription();
        invertHighlight();
        system_.text.leftMargin = 0;
        flushMouse(system_);
    }

    void showDescription() { showListDescription(system_, choice(position_).description); }

    // Inverting twice restores the cells, so each call that shows the highlight needs one that
    // removes it.
    void invertHighlight() { invertListHighlight(system_, kFormatRows, position_); }

    void moveTo(int column, int row) {
        // This must come before position_ changes, or the old highlight would stay on the screen.
        invertHighlight();
        position_ = normaliseFormatPosition(column, row, count_);
        showDescription();
        invertHighlight();
    }

    // The next choice after the highlighted one (wrapping) whose label starts with `letter`.
    void jumpToLetter(std::uint8_t letter) {
        // With no matching label the highlight stays where it is.
        if (auto p = nextPlaceStartingWith(position_, count_, letter,
                                           [this](int q) { return label(q); })) {
            const int column = *p / kFormatRows;
            moveTo(column, *p - column * kFormatRows);
        }
    }

    System& system_;
    FileCommand command_;
    OfferedChoices offered_;
    int count_;
    int position_ = 0;
};

}  // namespace

// Read and Info can share a slot because they offer the same choices, so a place means the same
// format in both. Save offers others and needs its own.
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
