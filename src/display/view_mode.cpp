/*
 * Draws the page window and a greeting, then loops on one key at a time: some keys hand control to
 * a menu, while Enter and unhandled keys lead back to a redraw.
 */
#include "display/view_mode.h"

#include "core/system.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "ui/keys.h"
#include "ui/menu_loop.h"
#include "ui/menu_tree.h"
#include "ui/text_output.h"
#include "ui/tones.h"

namespace talven {

namespace {
constexpr char kGreeting[] = "\r\nPress the \"/\" key to return to menu\r\n";
}

// FIXME: the window moves, the position keys and the hot keys into commands.
void viewMode(System& system) {
    refreshWindow(system);
    setTextCursor(system, 64, 32, 64);
    showText(system, kGreeting);
    // Reset only after the greeting is out, since carriage returns in unframed text go back to
    // this margin.
    system.text.leftMargin = 0;
    for (;;) {
        const KeyEvent e = readKey(system);
        switch (e.index) {
            case key::kSlash:
            case key::kF1 + 8:  // F9
                // No break follows, so this case relies on the call not returning; otherwise the
                // Esc steps would run too.
                enterRootMenu();
            case key::kEsc:
                blip(system);
                blop(system);
                resumeMenu();
            case key::kEnter:
                blip(system);
                blop(system);
                break;
            case key::kF10:
                runMenu(system, quitMenu(), 0);
                abortToView();
            default:
                break;
        }
        refreshWindow(system);
    }
}

}  // namespace talven
