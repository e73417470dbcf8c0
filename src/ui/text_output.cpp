/*
 * Draws framed panels and waits at the keyboard for the answer. Each panel is placed by setting
 * the text cursor first, then drawn, and only then is a key read or a line edited. The questions
 * hand their answer back to the caller; the setting-changed panel instead redraws the window and
 * ends the command, so control does not come back from it.
 */
#include "ui/text_output.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace talven {

namespace {

// The setting-changed panel: four lines with a 28-character value field after "TO:" and a
// 38-character title field below it.
constexpr char kSettingChangedTemplate[] =
    "   The default setting has been changed        \n"
    "     TO:                                       \n"
    "                                               \n"
    "         PRESS ANY KEY TO CONTINUE";
constexpr std::size_t kTemplateLine = 48;  // 47 characters and the line feed
// Offset 48 + 9 = 57, just past "TO: "; the 28 characters end at 84, short of the line feed at 95.
constexpr std::size_t kValueAt = kTemplateLine + 9;
constexpr std::size_t kValueField = 28;
constexpr std::size_t kTitleAt = 2 * kTemplateLine;
constexpr std::size_t kTitleField = 38;
// The fields are plain offsets into the template, so these checks stop the build when an edit to
// its text moves a line feed or the "TO: " label.
static_assert(std::string_view(kSettingChangedTemplate).substr(kTemplateLine - 1, 1) == "\n");
static_assert(std::string_view(kSettingChangedTemplate).substr(kValueAt - 4, 4) == "TO: ");
static_assert(std::string_view(kSettingChangedTemplate).substr(2 * kTemplateLine - 1, 1) == "\n");
static_assert(std::string_view(kSettingChangedTemplate).substr(3 * kTemplateLine - 1, 1) == "\n");
constexpr int kSettingChangedX = 64;
constexpr int kSettingChangedY = 48;

constexpr char kEnterPageText[] = "Enter Page:     ";
constexpr int kEnterPageY = 15;
constexpr int kPageFieldX = 112;  // right after "Enter Page: " inside the frame
// The prompt has 16 characters and "Enter Page: " takes 12, which leaves four blanks for the
// field.
constexpr int kPageFieldLength = 4;

// Copies `text` (up to its zero) into `field`, cut at the field's length.
void fillField(std::span<char> field, std::string_view text) {
    const std::span<const std::uint8_t> bytes = textBytes(text);
    // A shorter text leaves the template's spaces after it, and no closing zero is written.
    std::copy_n(bytes.begin(), std::min(bytes.size(), field.size()), field.begin());
}

}  // namespace

void settingChanged(System& system, std::string_view title, std::string_view value) {
    std::array<char, sizeof kSettingChangedTemplate> panel{};
    std::copy(std::begin(kSettingChangedTemplate), std::end(kSettingChangedTemplate),
              panel.begin());
    fillField(std::span(panel).subspan(kValueAt, kValueField), value);
    fillField(std::span(panel).subspan(kTitleAt, kTitleField), title);

    setTextCursor(system, kSettingChangedX, kSettingChangedY, kSettingChangedX);
    showBox(system, std::string_view(panel.data(), panel.size() - 1));
    readKey(system);
    blip(system);
    refreshWindow(system);
    // endCommand does not return, so the margin has to be reset before it.
    system.text.leftMargin = 0;
    endCommand();
}

KeyEvent askPage(System& system) {
    for (;;) {
        setTextCursor(system, 0, kEnterPageY, 0);
        showBox(system, kEnterPageText);
        setTextCursor(system, kPageFieldX, kEnterPageY + lineHeight(system), 0);
        auto& buffer = system.files.fileSpec;
        std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
        // Each pass starts again from "1", so digits typed before F1 are dropped when the prompt
        // returns.
        buffer[0] = '1';
        const KeyEvent key = lineEdit(system, buffer, kPageFieldLength);
        if (key.index != key::kF1) return key;
        showHelp(system, kHelpFileNames);
    }
}

bool askEnterOrEsc(System& system, std::string_view text, int x, int y) {
    blop(system);
    setTextCursor(system, x, y, x);
    showBox(system, text);
    setTextCursor(system, 0, 0, 0);
    for (;;) {
        const KeyEvent e = readKey(system);
        if (e.index == key::kEsc) return false;
        if (e.index == key::kEnter) return true;
    }
}

std::optional<std::uint8_t> askKeyCharacter(System& system, std::string_view text, int x, int y) {
    setTextCursor(system, x, y, x);
    showBox(system, text);
    setTextCursor(system, 0, 0, 0);
    const KeyEvent e = readKey(system);
    // Esc has a character code of its own, so it is sorted out before the character is taken.
    if (e.index == key::kEsc) return std::nullopt;
    return e.character();
}

}  // namespace talven
