/*
 * Passes the command on to `notInstalled`, which must not return.
 */
#include "ui/pending_commands.h"

#include "ui/menu_loop.h"

namespace talven {

void commandNotBuiltYet(System& system) {
    notInstalled(system);
}

}  // namespace talven
