// The machine of the browser build, natively: with a host yield the system runs on the caller's
// thread, and every wait for a key gives the host its turn. Here the host's turns type the
// keys, one at a time, and the program draws and leaves as on its own thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/engine.h"
#include "scenarios/menu_screen.h"
#include "ui/keys.h"

namespace talven {
namespace {

using namespace test::keys;

TEST(CooperativeRun, TheSystemRunsOnTheCallersThreadAndWaitsByYielding) {
    test::ScenarioDir drive;
    platform::MachineConfig config = test::scenarioConfig(drive);
    config.clock = platform::ClockMode::Real;  // the real-clock delays yield too
    config.emsKB = 256;
    const std::vector<std::uint16_t> keys = {app::keyCodeForCharacter('d'),
                                             app::keyCodeForCharacter('l'),
                                             kEnter,
                                             kRight,
                                             kDown,
                                             kEnter,
                                             kEsc,
                                             keycode::kAltQ};
    std::size_t next = 0;
    int yields = 0;
    app::Engine* running = nullptr;
    config.yield = [&](std::chrono::microseconds) {
        ++yields;
        // The host types the next key only once the system waits with nothing to read.
        if (next < keys.size() && running->machine().keyboard().push(keys[next])) ++next;
    };
    app::Engine engine(config);
    running = &engine;
    std::thread::id systemThread;
    engine.setBeforeExit([&](System&) { systemThread = std::this_thread::get_id(); });
    engine.start();  // returns when the program has ended

    EXPECT_TRUE(engine.finished());
    EXPECT_EQ(engine.waitForExit(), 0) << engine.failure();
    EXPECT_EQ(systemThread, std::this_thread::get_id());
    EXPECT_EQ(next, keys.size());
    EXPECT_GE(yields, static_cast<int>(keys.size()));
    EXPECT_EQ(test::menuShown(engine).strip, test::kDrawStrip);
}

}  // namespace
}  // namespace talven
