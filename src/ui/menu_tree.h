#pragma once
// The menu tree: the system's command vocabulary.

#include "ui/menu_loop.h"

namespace talven {

const MenuNode& rootMenu();
// The QUIT menu (NO / YES), also opened by F10 in view mode.
const MenuNode& quitMenu();
// The breakpoint menu, opened by Ctrl-B in view mode.
const MenuNode& breakpointMenu();

}  // namespace talven
