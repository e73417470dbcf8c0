#include "shell/startup.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/exit_path.h"
#include "core/file_access.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "core/work_area.h"
#include "display/display_setup.h"
#include "shell/main_loop.h"
#include "ui/file_prompts.h"
#include "ui/keys.h"
#include "ui/user_questions.h"

namespace talven {

namespace {

constexpr std::string_view kEmsDeviceName = "EMMXXXX0";
// The largest EMS request the signed 16-bit KB field can hold, in whole 64 KB groups.
constexpr std::uint16_t kMaxAutoEmsPages = 2044;

[[noreturn]] void memoryError(System& system) {
    system.machine.dos().writeString(kMemoryErrorText);
    system.machine.dos().terminate(1);
}

void rememberDirectories(System& system) {
    platform::Dos& dos = system.machine.dos();
    FileState& f = system.files;
    f.workDrive = dos.currentDrive();
    f.workDir.fill(0);
    f.workDir[0] = '\\';
    // A current directory too long for the record would be a wrong directory once cut: the
    // drive's root stands in for it.
    if (auto dir = dos.currentDirectory(f.workDrive);
        dir.ok() && dir.value.size() <= f.workDir.size() - 2) {
        std::memcpy(&f.workDir[1], dir.value.data(), dir.value.size());
    }
    f.startDrive = f.workDrive;
    f.startDir = f.workDir;
}

void loadSettings(System& system) {
    setFileSpec(system, kConfigFileName);
    if (openFile(system)) {
        std::uint16_t count = 0;
        readBlock(system, system.settings.bytes(),
                  count);  // a short file overwrites its length only
        closeFile(system);
    } else {
        system.settings.setRowBytes(128);
    }
    system.files.lastFileName.fill(0);
    system.settings.repairLoaded();
}

void allocateBlocks(System& system) {
    if (takePageBlocks(system.machine.dos(), system.page) < kMinBlocks) memoryError(system);
}

// The EMMXXXX0 device must exist, be a character device and be ready for output; then the
// driver must report a working status, its page frame and its free pages.
bool emsDriverWorks(System& system) {
    platform::Dos& dos = system.machine.dos();
    auto handle = dos.open(kEmsDeviceName, platform::access::kRead);
    if (!handle.ok()) return false;
    auto info = dos.deviceInformation(handle.value);
    bool usable = info.ok() && (info.value & 0x80) != 0;
    if (usable) {
        auto status = dos.outputStatus(handle.value);
        usable = status.ok() && status.value != 0;
    }
    dos.close(handle.value);
    if (!usable) return false;

    platform::EmsDriver* ems = system.machine.ems();
    if (ems == nullptr || ems->status() != platform::ems::kOk) return false;
    std::uint16_t frame = 0;
    if (ems->pageFrame(frame) != platform::ems::kOk) return false;
    system.page.emsFrame = frame;
    std::uint16_t free = 0;
    std::uint16_t total = 0;
    if (ems->pageCounts(free, total) != platform::ems::kOk) return false;
    system.page.emsFree = free;
    return true;
}

void setUpEms(System& system) {
    if (!emsDriverWorks(system)) {
        system.page.emsFrame = 0;
        return;
    }
    if (system.settings.emsAllocKB() == 0) {
        const auto pages = std::min<std::uint16_t>(
            static_cast<std::uint16_t>(system.page.emsFree & ~3), kMaxAutoEmsPages);
        system.settings.setEmsAllocKB(static_cast<std::int16_t>(pages * 16));
    }
    system.page.emsAllocate();  // a failure leaves the page without EMS bands
}

// The command tail becomes the keystroke stream; returns the tail's length.
std::size_t copyCommandLine(System& system) {
    auto& line = system.start.commandLine;
    line.fill(0);
    const std::string_view tail = system.machine.dos().commandTail();
    if (tail.empty()) return 0;
    const std::size_t length = static_cast<std::uint8_t>(tail[0]);
    std::size_t n = 0;
    for (std::size_t i = 1; i <= length && i < tail.size() && n < line.size() - 1; ++i) {
        if (tail[i] == '\r') break;
        line[n++] = static_cast<std::uint8_t>(tail[i]);
    }
    return n;
}

void detectMouse(System& system) {
    platform::Mouse& mouse = system.machine.mouse();
    system.start.mousePresent = false;
    if (!mouse.driverInstalled()) return;
    const platform::MouseReset reset = mouse.reset();
    const auto status = static_cast<std::int16_t>(reset.status);
    system.start.mousePresent = status <= 0 && (reset.buttons == 2 || reset.buttons == 3);
}

}  // namespace

void startUp(System& system) {
    platform::Machine& m = system.machine;
    platform::Dos& dos = m.dos();
    // The questions the file layer and the codecs put to the user.
    installUserQuestions(system);

    // 1. Keep the image and an 8 KB stack; everything else goes back to DOS.
    if (!keepProgramImage(dos)) memoryError(system);
    // 2. The video mode to go back to.
    platform::Regs regs;
    regs.ax = 0x0F00;
    m.video().int10(regs);
    system.start.startVideoMode = regs.al();
    // 3. The work area: the LZW hash area and the I/O buffer.
    if (!takeWorkArea(dos, system.start)) memoryError(system);
    // 4.-6. Directories, configuration, page blocks.
    rememberDirectories(system);
    loadSettings(system);
    allocateBlocks(system);
    // 7.-8. Expanded memory and the page length.
    setUpEms(system);
    system.page.recomputeLength();
    // 9.-10. The command line and the fonts.
    const std::size_t lineLength = copyCommandLine(system);
    system.fonts.currentFont = 0;
    system.fonts.rememberedFont = 0;
    // 12.
    debugPoint(system, 1);
    // 13. Leading blanks, then a "?" that asks for the CGA two-colour mode.
    std::size_t pos = 0;
    while (pos < lineLength && system.start.commandLine[pos] == ' ') ++pos;
    if (pos < lineLength && system.start.commandLine[pos] == '?') {
        ++pos;
        system.settings.setDisplayCode(6);
    }
    if (pos < lineLength || !system.keys.script.empty()) startCommandLineStream(system, pos);
    // 14. Display.
    startUpDisplay(system, system.settings.displayCode());
    // 15. The critical-error and Ctrl-Break handlers.
    dos.exchangeCriticalErrorHandler(
        [&system](const platform::CriticalError& error) { return diskErrorPrompt(system, error); });
    system.start.savedBreakVector = m.breakSignal().exchangeHandler([] { throw BreakRestart{}; });
    system.start.breakHandlerInstalled = true;
    // 17. An empty page with its end stripe; 18. the mouse.
    system.page.clearConventional();
    detectMouse(system);
    // 19.
    runMainLoop(system);
}

}  // namespace talven
