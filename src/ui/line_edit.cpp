// The one-line field editor behind every prompt.

#include <algorithm>

#include "core/system.h"
#include "core/tones.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The edit is drawn plainly; the user's attribute comes back however the edit ends.
class PlainAttribute {
public:
    // The old attribute is saved before the body sets 0. The settings object must outlive this
    // guard.
    explicit PlainAttribute(Settings& settings)
        : settings_(settings), saved_(settings.textAttribute()) {
        settings_.setTextAttribute(0);
    }
    ~PlainAttribute() { settings_.setTextAttribute(saved_); }
    // Not copyable, since each copy would write the saved attribute back at its own end.
    PlainAttribute(const PlainAttribute&) = delete;
    PlainAttribute& operator=(const PlainAttribute&) = delete;

private:
    Settings& settings_;
    std::uint16_t saved_;
};

// The field's place on screen and its text. x and y keep the cursor position at the start of the
// edit, because every later move is counted from there.
struct Field {
    System& system;
    std::span<std::uint8_t> text;
    int length;
    int x;
    int y;

    // Cells are 8 pels wide: with x = 40, index 3 lies at 64. The left margin is passed through
    // unchanged.
    void moveTo(int index) { setTextCursor(system, x + 8 * index, y, system.text.leftMargin); }

    void draw() {
        moveTo(0);
        drawChars(system,
                  std::string_view(reinterpret_cast<const char*>(text.data()),
                                   static_cast<std::size_t>(length)),
                  length);
    }

    // Called in pairs on the same index, since a second inversion restores the cell.
    void invertAt(int index) {
        moveTo(index);
        invertCells(system, 1);
    }

    // Needs 0 <= index < length. Closes the gap and clears the last cell: in a field of 5,
    // removing 1 from ABCDE leaves ACDE and a zero.
    void removeAt(int index) {
        std::copy(text.begin() + index + 1, text.begin() + length, text.begin() + index);
        text[static_cast<std::size_t>(length - 1)] = 0;
        draw();
    }
};

}  // namespace

// Works directly on the caller's buffer, so changes remain there after Esc too; the caller must
// look at the returned key. The text cursor must already stand at the field's first cell.
KeyEvent lineEdit(System& system, std::span<std::uint8_t> buffer, int length) {
    length = std::clamp(length, 1, 72);
    // An empty buffer brings the length to 0, and typed characters then only blop.
    if (buffer.size() < static_cast<std::size_t>(length)) length = static_cast<int>(buffer.size());
    PlainAttribute plain(system.settings);
    Field field{system, buffer, length, system.text.x, system.text.y};

    // The cursor starts at the first zero or blank; an initial text is cut behind it.
    int index = 0;
    // "AB CD" puts the cursor at 2 and clears from 3 on. A full field leaves index equal to
    // length, one cell past the end, where only moving back or erasing works.
    while (index < length && buffer[static_cast<std::size_t>(index)] != 0 &&
           buffer[static_cast<std::size_t>(index)] != ' ')
        ++index;
    for (int i = index + 1; i < length; ++i) buffer[static_cast<std::size_t>(i)] = 0;
    field.draw();

    for (;;) {
        field.invertAt(index);
        const KeyEvent e = readKey(system);
        field.invertAt(index);
        // Tested by scan code, so mouse and stream events work as well: a left click ends the edit
        // like Enter.
        switch (e.scan()) {
            case scancode::kEnter:
            case scancode::kEsc:
            case scancode::kF1:
                field.moveTo(index);
                return e;
            case scancode::kDelete:
                if (index < length) field.removeAt(index);
                break;
            case scancode::kBackspace:
                if (index == 0) {
                    blop(system);
                } else {
                    --index;
                    field.removeAt(index);
                }
                break;
            case scancode::kLeft:
                if (index == 0) {
                    blop(system);
                } else {
                    --index;
                }
                break;
            case scancode::kRight:
                // The cursor moves only over existing characters, so it cannot skip past the first
                // zero.
                if (index < length && buffer[static_cast<std::size_t>(index)] != 0) {
                    ++index;
                } else {
                    blop(system);
                }
                break;
            case scancode::kHome:
                index = 0;
                break;
            case scancode::kEnd:
                // End erases the whole field here rather than moving to its end.
                std::fill(buffer.begin(), buffer.begin() + length, std::uint8_t{0});
                field.draw();
                index = 0;
                break;
            default:
                if (index >= length) {
                    blop(system);
                } else {
                    // Typing replaces the character under the cursor; nothing is shifted to the
                    // right.
                    field.moveTo(index);
                    drawScreenChar(system, e.character() == 0 ? ' ' : e.character());
                    buffer[static_cast<std::size_t>(index)] = e.character();
                    ++index;
                }
                break;
        }
    }
}

}  // namespace talven
