/*
 * Lets the user edit one keyboard macro in a shared buffer and copies it to its slot only when the
 * edit is confirmed, so leaving with Esc keeps the old macro.
 */
#include "ui/macro_entry.h"

#include <algorithm>

#include "core/system.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {
constexpr char kPrompt[] = "MACRO>> ";
constexpr char kActivatedTitle[] = "         Macro string Activated";
constexpr char kActivatedValue[] = "Use Alt-Number to start";
}  // namespace

void macroEntry(System& system, int digit) {
    refreshWindow(system);
    auto slot = system.settings.macroSlot(digit);
    auto& edit = system.files.fileSpec;
    std::fill(edit.begin(), edit.end(), std::uint8_t{0});
    std::copy_n(slot.begin(), Settings::kMacroChars, edit.begin());
    setTextCursor(system, 0, 100, 0);
    showText(system, kPrompt);
    const KeyEvent end = lineEdit(system, edit, static_cast<int>(Settings::kMacroChars));
    // An emptied line counts as a cancel too, so the stored macro stays as it was.
    if (edit[0] == 0 || end.index == key::kEsc) {
        refreshWindow(system);
        endCommand();
    }
    std::copy_n(edit.begin(), Settings::kMacroChars, slot.begin());
    // The slot holds one byte more than the editable characters, for this closing zero.
    slot[Settings::kMacroChars] = 0;
    settingChanged(system, kActivatedTitle, kActivatedValue);
}

}  // namespace talven
