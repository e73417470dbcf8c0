/*
 * Counts each trap, and raises SIGTRAP only under a tracer, because its default action would end
 * the process.
 */
#include "platform/debugger.h"

#include <csignal>
#include <fstream>
#include <string>

namespace talven::platform {

bool Debugger::attached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // Skips the 10-character label; a tracer id of 0 means none.
            return std::stoi(line.substr(10)) != 0;
        }
    }
    return false;
}

void Debugger::trap() {
    ++traps_;
    if (attached()) std::raise(SIGTRAP);
}

}  // namespace talven::platform
