// FIXME: a stand-in for GO until the strip engine and the drivers are in (print_go.cpp takes
// its place, and this file goes): the not-installed panel, exactly as the menu loop shows it
// for an item without a handler, and the end of the command.

#include <string_view>

#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "output/print_go.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr std::string_view kNotInstalledText =
    "TALVEN is an evolving program. As such\n"
    "some features have not been installed\n"
    "yet. You have chosen an item which, as\n"
    "of this release, is not complete. The\n"
    "feature will be included as soon as it\n"
    "is finished. Please refer DOC files\n"
    "for information on how to receive the\n"
    "latest release of TALVEN.\n"
    "    Thank you for your patience.\n"
    "     PRESS ANY KEY TO CONTINUE";

}  // namespace

void printGoCommand(System& system) {
    blip(system);
    blop(system);
    blip(system);
    setTextCursor(system, 100, 64, 100);
    showBox(system, kNotInstalledText);
    readKey(system);
    setTextCursor(system, 0, 0, 0);
    refreshWindow(system);
    endCommand();
}

}  // namespace talven
