/*
 * Runs the exit steps in a fixed order, with the farewell after the mode set, which would
 * otherwise clear it from the screen.
 */
#include "core/exit_path.h"

#include <utility>

#include "core/system.h"

namespace talven {

void debugPoint(System& system, std::uint8_t point) {
    if (system.settings.breakPoint() == point) system.machine.debugger().trap();
}

void exitProgram(System& system) {
    platform::Machine& m = system.machine;
    // The hook is emptied before it is called, so a hook that itself comes back here does not run
    // twice.
    if (auto hook = std::exchange(system.start.beforeExit, nullptr)) hook(system);
    if (system.start.breakHandlerInstalled) {
        m.breakSignal().exchangeHandler(std::move(system.start.savedBreakVector));
        system.start.breakHandlerInstalled = false;
    }
    // DOS does not take back expanded memory when a process ends.
    system.page.emsRelease();
    platform::Regs regs;
    regs.ax = system.start.startVideoMode;
    m.video().int10(regs);
    if (system.display.modeCode == kGeniusCode) {
        m.out(0x3B8, 0x28);
        m.out(0x3D8, 0x00);
    }
    m.dos().writeString(kFarewellText);
    m.dos().writeString(kThanksText);
    m.dos().terminate(0);
}

}  // namespace talven
