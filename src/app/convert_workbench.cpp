#include "app/convert_workbench.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "core/startup_state.h"
#include "core/work_area.h"
#include "ui/user_questions.h"

namespace talven::app {

namespace {

namespace fs = std::filesystem;

// Conventional memory as the program is given it by default, and the most EMS the driver has.
constexpr std::uint32_t kConventionalKB = 776;
constexpr std::uint32_t kEmsKB = 32768;
constexpr std::int32_t kMostEmsKB = 32767;  // the settings record keeps a signed 16-bit count

}  // namespace

namespace {

// The scratch directories that exist, for the signal thread.
std::mutex& scratchMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<fs::path>& liveScratch() {
    static std::set<fs::path> paths;
    return paths;
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    std::random_device rd;
    const std::lock_guard<std::mutex> lock(scratchMutex());
    path_ = fs::temp_directory_path() /
            ("talven-convert-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
    liveScratch().insert(path_);
}

ScratchDirectory::~ScratchDirectory() {
    const std::lock_guard<std::mutex> lock(scratchMutex());
    std::error_code ec;
    fs::remove_all(path_, ec);
    liveScratch().erase(path_);
}

void removeScratchOnSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        // The directories go while no conversion can make or remove one.
        scratchMutex().lock();
        for (const fs::path& path : liveScratch()) {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
        std::_Exit(128 + signal);
    }).detach();
}

Workbench::Workbench(const fs::path& driveC, const std::optional<std::string>& tnemsAddress) {
    platform::MachineConfig config;
    config.tnemsAddress = tnemsAddress;
    config.dos.drives = {platform::DriveMapping{'C', driveC}};
    config.dos.consoleOut = [](std::string_view) {};
    config.dos.conventionalKB = kConventionalKB;
    config.dos.programImageBytes = kProgramImageBytes;
    config.emsKB = kEmsKB;
    config.emsDirect = true;
    // The page store alone uses EMS here, and only in place.
    config.emsInPlaceOnly = true;
    config.clock = platform::ClockMode::Virtual;
    config.mouse = false;
    machine_ = std::make_unique<platform::Machine>(std::move(config));
    // Nothing in a conversion waits for a key; a read that would is a fault.
    machine_->input().setIdleHook(
        [](std::uint64_t) { throw std::runtime_error("the conversion waited for a key"); });
    system_ = std::make_unique<System>(*machine_);
    installUserQuestions(*system_);
    // A monochrome display: set pels white, clear pels black (what a written PCX palette says).
    system_->codec.palette.fill(0x3F);
    system_->codec.palette[0] = 0x00;
    system_->codec.palette[16] = 0x00;
}

bool Workbench::takeWorkArea() {
    platform::Dos& dos = machine_->dos();
    return keepProgramImage(dos) && talven::takeWorkArea(dos, system_->start);
}

int Workbench::makePage(std::uint16_t rowBytes, int rows) {
    System& s = *system_;
    s.settings.setRowBytes(rowBytes);
    const int bands = static_cast<int>(
        (static_cast<std::int64_t>(rows) * rowBytes + kBandBytes - 1) / kBandBytes + 1);
    // The first page of a virtual PC lies in memory nothing has written yet: conventional
    // blocks of a fresh arena, and EMS pages of a driver that hands them out cleared. Such a
    // page is erased by its end stripe alone; clearing it again would only fault in memory the
    // picture is about to fill.
    bool cleared = !pageMade_;
    pageMade_ = true;
    takePageBlocks(machine_->dos(), s.page, bands);
    const int emsBands = bands - s.page.blockCount();
    if (emsBands > 0) {
        platform::EmsDriver& ems = *machine_->ems();
        std::uint16_t frame = 0;
        ems.pageFrame(frame);
        s.page.emsFrame = frame;
        // Whole groups of four pages (two bands).
        const std::int32_t kb =
            std::min<std::int32_t>((emsBands + 1) / 2 * 64, kMostEmsKB / 64 * 64);
        s.settings.setEmsAllocKB(static_cast<std::int16_t>(kb));
        cleared = cleared && ems.handsOutClearedPages();
        s.page.emsAllocate(cleared ? EmsClearing::AlreadyZero : EmsClearing::ThroughFrame);
    }
    s.page.recomputeLength();
    if (cleared) {
        s.page.eraseClearedPage();
    } else {
        s.page.erasePage();
    }
    return s.page.pageRows;
}

}  // namespace talven::app
