// The root of the menu tree and the QUIT menu. The submenus of the other root items are not
// built yet: their items lead to the not-installed panel until their commands exist.
// FIXME: the FILE, ENVIRN, PRINT, IMAGE, DRAW, TYPE and SCAN submenus and the version panel.

#include "ui/menu_tree.h"

#include <array>

#include "core/startup.h"
#include "core/unwinds.h"

namespace talven {

namespace {

void quitNo(System&) {
    abortToView();
}
void quitYes(System& system) {
    exitProgram(system);
}

constexpr MenuNode kQuitNo{"", "No, do not exit at this time", {}, quitNo};
constexpr MenuNode kQuitYes{"", "Yes, Exit TALVEN", {}, quitYes};
constexpr std::array<const MenuNode*, 2> kQuitItems{&kQuitNo, &kQuitYes};
constexpr MenuNode kQuit{"NO      YES", "Exit to operating system", kQuitItems, nullptr};

constexpr MenuNode kBreakpointOff{"", "Turn off breakpoint", {}, nullptr};
constexpr std::array<const MenuNode*, 1> kBreakpointItems{&kBreakpointOff};
constexpr MenuNode kBreakpoint{"0", "Set debug INT 3 breakpoints (true hackers only)",
                               kBreakpointItems, nullptr};

constexpr MenuNode kFile{"", "Load, save, merge, and list files", {}, nullptr};
constexpr MenuNode kEnvirn{"", "TALVEN Environment and optional features", {}, nullptr};
constexpr MenuNode kPrint{"", "Print a Picture to a Disk file or a Printer", {}, nullptr};
constexpr MenuNode kImage{"", "Alter Picture shape and size", {}, nullptr};
constexpr MenuNode kDraw{"", "Draw lines, circles, boxes, dots.", {}, nullptr};
constexpr MenuNode kType{"", "Enter text on screen, Select active font", {}, nullptr};
constexpr MenuNode kScan{"", "Read/write image data from CANON IX-12", {}, nullptr};
constexpr MenuNode kVersion{"", "Display current version of TALVEN.", {}, nullptr};

constexpr std::array<const MenuNode*, 9> kRootItems{&kFile, &kEnvirn, &kPrint,   &kImage, &kDraw,
                                                    &kType, &kScan,   &kVersion, &kQuit};
constexpr MenuNode kRoot{"FILE    ENVIRN  PRINT   IMAGE   DRAW    TYPE    SCAN    VERSION QUIT", "",
                         kRootItems, nullptr};

}  // namespace

const MenuNode& rootMenu() {
    return kRoot;
}
const MenuNode& quitMenu() {
    return kQuit;
}

}  // namespace talven
