#pragma once
// The menu tree: the system's command vocabulary. Every node is a constant record;
// a node shared by several parents is one record that each of them refers to.

#include "shell/menu_loop.h"

namespace talven {

const MenuNode& rootMenu();
// The QUIT menu (NO / YES), also opened by F10 in view mode.
const MenuNode& quitMenu();
// The breakpoint menu, opened by Ctrl-B in view mode.
const MenuNode& breakpointMenu();
// ENVIRN CONFIG PRINTER (MODEL, PORT, DENSITY, ORIENT, NEGATE, STRIKES), which the PRINT
// submenu also offers as its CONFIG item.
const MenuNode& printerConfigMenu();

}  // namespace talven
