#include "core/main_loop.h"

#include "core/startup.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "display/view_mode.h"
#include "ui/menu_loop.h"
#include "ui/menu_tree.h"
#include "ui/tones.h"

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
