#pragma once
// A system on its own virtual PC for unit tests, with page blocks from host memory, so that a
// test can set up exactly the page it needs without running start-up.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/system.h"
#include "platform/machine.h"

namespace talven::test {

struct TestSystemOptions {
    int blocks = 3;
    std::optional<std::uint32_t> emsKB;  // built-in EMS of this size; nothing for none
    std::uint16_t rowBytes = 128;
    std::filesystem::path driveC;  // default: a fresh temporary directory
    bool emsDirect = false;        // the page store maps EMS bands through the frame
    platform::Adapter adapter = platform::Adapter::Vga;
};

// Thrown by the idle hook: a test read a key that was never given.
struct NothingToRead {};

class TestSystem {
public:
    // `ports` maps LPT1-3 and COM1-3 to host targets; none is mapped by default.
    explicit TestSystem(TestSystemOptions options = {}, platform::PortConfig ports = {});
    ~TestSystem();

    platform::Machine& machine() { return *machine_; }
    System& system() { return *system_; }
    PageStore& page() { return system_->page; }
    const std::filesystem::path& driveC() const { return driveC_; }

    // Finds the EMS driver and allocates `kilobytes` of it for the page, as start-up does.
    bool allocateEms(std::int16_t kilobytes);

private:
    std::filesystem::path driveC_;
    bool ownsDrive_ = false;
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<System> system_;
    std::vector<std::vector<std::uint8_t>> blocks_;
};

}  // namespace talven::test
