/*
 * Alternates between the root menu and view mode, and catches the exceptions by which commands
 * unwind. The handlers only record what the next pass does, so the work itself happens back inside
 * the try, where a further unwind is caught too. When view mode returns normally, it is entered
 * again.
 */
#include "shell/main_loop.h"

#include "core/exit_path.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "shell/menu_loop.h"
#include "shell/menu_tree.h"
#include "shell/view_mode.h"

namespace talven {

void runMainLoop(System& system) {
    enum class Next { RootMenu, ViewMode };
    Next next = Next::RootMenu;
    bool breakPending = false;
    for (;;) {
        try {
            if (breakPending) {
                // Ctrl-Break arrived inside the keyboard interrupt, which it never returned to.
                breakPending = false;
                // Sends the end-of-interrupt command to the interrupt controller; without it the
                // keyboard interrupt would stay in service and block further keys.
                system.machine.out(0x20, 0x20);
                blop(system);
                next = Next::RootMenu;
            }
            if (next == Next::RootMenu) {
                debugPoint(system, 2);
                runMenu(system, rootMenu(), 0);
                next = Next::ViewMode;
            } else {
                viewMode(system);
            }
        } catch (const EnterRootMenu&) {
            next = Next::RootMenu;
        } catch (const BreakRestart&) {
            breakPending = true;
        } catch (const AbortToView&) {
            next = Next::ViewMode;
        } catch (const EndCommand&) {
            next = Next::ViewMode;
        } catch (const ResumeMenu&) {
            // Outside a command this is the same as going to view mode.
            next = Next::ViewMode;
        }
    }
}

}  // namespace talven
