/*
 * Hands the command to notInstalled, which must not return here.
 */
#include "shell/pending_commands.h"

#include "shell/menu_loop.h"

namespace talven {

void commandNotBuiltYet(System& system) {
    notInstalled(system);
}

}  // namespace talven
