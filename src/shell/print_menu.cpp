#include "shell/print_menu.h"

#include <string_view>

#include "core/file_access.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "files/directory_list.h"
#include "output/print_commands.h"

namespace talven {

namespace {

// Print files are listed by their usual extension; the name is used as typed.
constexpr std::string_view kPrintFilePattern = "*.PRN";

bool nameIsEmpty(const System& system) {
    const std::string_view path = fileSpecPath(system);
    const std::size_t separator = path.find_last_of("\\:");
    return separator == std::string_view::npos ? path.empty() : separator + 1 == path.size();
}

}  // namespace

void printToPrinterCommand(System& system, const MenuNode& submenu) {
    printToPort(system);
    runMenu(system, submenu, 0);
}

void printToFileCommand(System& system, const MenuNode& submenu) {
    for (;;) {
        if (dirBrowser(system, kPrintFilePattern, BrowserMode::Write) == BrowserExit::Esc) {
            printToPort(system);
            endCommand();
        }
        if (nameIsEmpty(system)) continue;
        if (createPrintFile(system)) break;
    }
    // The file is closed when the submenu is left by Esc, and also when a command in it, or a
    // key, unwinds past this level (F10, Ctrl-Break, the exit). Its last bytes may meet the
    // disk error prompt there, whose own unwind then takes the place of the one under way.
    try {
        runMenu(system, submenu, 0);
    } catch (...) {
        closePrintFile(system);
        throw;
    }
    closePrintFile(system);
}

}  // namespace talven
