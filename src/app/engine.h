#pragma once
// The system running on its own thread on one virtual PC. Front-ends and scenario tests drive
// it the same way: feed keys, let it run until it waits for a key with nothing left to do,
// look at the page, the screen, the files and the texts it drew.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/system.h"
#include "platform/machine.h"

namespace talven::app {

struct TextLogLine {
    int x = 0;
    int y = 0;
    std::string text;  // UTF-8
};

class Engine {
public:
    // With `echoConsole` the system's console output also goes to the host's standard output.
    explicit Engine(platform::MachineConfig config, bool echoConsole = false);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    platform::Machine& machine() { return *machine_; }
    System& system() { return *system_; }

    // When set, the system is sent Alt-Q (its own way out) as soon as it is idle.
    void setExitWhenIdle(bool exit);
    // Runs on the system thread as the exit path starts, before the page and screen go.
    void setBeforeExit(std::function<void(System&)> hook);

    // Starts the system on a thread of its own; on a cooperative machine (MachineConfig::yield)
    // it runs on the caller's thread instead and returns when the program has ended.
    void start();

    // Keys for the system; they wait for room in the BIOS buffer. `press` takes a BIOS code.
    void press(std::uint16_t code, std::uint8_t shiftFlags = 0);
    // Plain characters as typed (a key code with scan code 0 is not what a keyboard gives, so
    // each character gets the scan code of its key on a US keyboard).
    void type(std::string_view text);

    // Waits until the system waits for input with nothing left (true), or has ended (false).
    bool runToIdle(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool finished() const;
    // Waits for the end of the program and returns its exit code.
    int waitForExit();

    std::string consoleOutput() const;
    std::vector<TextLogLine> textLog() const;
    // The error that ended the system thread abnormally, if any.
    std::string failure() const;

private:
    void onIdle(std::uint64_t seen);
    static platform::MachineConfig withConsole(platform::MachineConfig config, Engine* engine,
                                               bool echo);
    void run();

    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<System> system_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t idleGeneration_ = ~std::uint64_t{0};  // the input generation the system idles at
    bool finished_ = false;
    bool exitWhenIdle_ = false;
    int exitCode_ = 0;
    std::string console_;
    std::string failure_;
    std::vector<TextLogLine> textLog_;
    std::function<void(System&)> beforeExit_;
};

// The BIOS key code a US keyboard gives for a character (0 scan code when it has no key).
std::uint16_t keyCodeForCharacter(char c);

}  // namespace talven::app
