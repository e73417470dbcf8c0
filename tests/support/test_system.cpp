/*
 * Builds a virtual PC and a System on top of it for unit tests, with drive, adapter, EMS and ports
 * taken from the caller. The machine comes first because the System is built on a reference to it,
 * and teardown runs the other way. EMS pages are allocated only when a test calls allocateEms.
 */
#include "support/test_system.h"

#include <random>
#include <string>

#include "ui/user_questions.h"

namespace talven::test {

namespace {
std::filesystem::path freshDirectory() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("talven-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

TestSystem::TestSystem(TestSystemOptions options, platform::PortConfig ports) {
    if (options.driveC.empty()) {
        driveC_ = freshDirectory();
        ownsDrive_ = true;
    } else {
        driveC_ = options.driveC;
    }
    platform::MachineConfig config;
    config.dos.drives = {platform::DriveMapping{'C', driveC_}};
    config.dos.consoleOut = [](std::string_view) {};
    config.emsKB = options.emsKB;
    config.emsDirect = options.emsDirect;
    config.adapter = options.adapter;
    config.ports = std::move(ports);
    config.clock = platform::ClockMode::Virtual;
    machine_ = std::make_unique<platform::Machine>(std::move(config));
    // Nobody types during a test, so waiting for input throws instead of hanging.
    machine_->input().setIdleHook([](std::uint64_t) { throw NothingToRead{}; });
    system_ = std::make_unique<System>(*machine_);
    installUserQuestions(*system_);
    system_->settings.setRowBytes(options.rowBytes);
    for (int i = 0; i < options.blocks; ++i) {
        // The page gets a raw pointer to these bytes; when blocks_ grows, the inner vectors move
        // but their buffers stay put.
        blocks_.emplace_back(kBandBytes, 0xA5);
        system_->page.addBlock(static_cast<std::uint16_t>(0x1000 + i * 0x800),
                               blocks_.back().data());
    }
    system_->page.recomputeLength();
}

TestSystem::~TestSystem() {
    // The System goes while its machine and blocks_ still exist, and both go before the drive's
    // directory is removed.
    system_.reset();
    machine_.reset();
    if (ownsDrive_) {
        std::error_code ec;
        std::filesystem::remove_all(driveC_, ec);
    }
}

bool TestSystem::allocateEms(std::int16_t kilobytes) {
    platform::EmsDriver* ems = machine_->ems();
    if (ems == nullptr) return false;
    std::uint16_t frame = 0;
    ems->pageFrame(frame);
    system_->page.emsFrame = frame;
    system_->settings.setEmsAllocKB(kilobytes);
    return system_->page.emsAllocate();
}

}  // namespace talven::test
