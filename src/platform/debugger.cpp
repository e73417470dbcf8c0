/*
 * Counts each software breakpoint and raises SIGTRAP only while the TracerPid in /proc/self/status
 * is not zero; if that file cannot be opened, no debugger is assumed.
 */
#include "platform/debugger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace talven::platform {

bool Debugger::attached() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    bool traced = false;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void Debugger::trap() {
    ++traps_;
    // With no debugger to take it, SIGTRAP would by default end the process.
    if (attached()) std::raise(SIGTRAP);
}

}  // namespace talven::platform
