#include "app/engine.h"

#include <cstdio>
#include <exception>

#include "app/cp437.h"
#include "core/startup_state.h"
#include "shell/startup.h"
#include "ui/keys.h"

namespace talven::app {

namespace {

// Scan codes of the US keyboard's character keys, unshifted and shifted.
struct CharKey {
    char plain;
    char shifted;
    std::uint8_t scan;
};
constexpr CharKey kCharKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};

}  // namespace

// The scan code goes in the high byte and the character in the low byte, so 'A' gives 0x1E41 and
// 'a' gives 0x1E61.
std::uint16_t keyCodeForCharacter(char c) {
    if (c == '\r' || c == '\n') return keycode::kEnter;
    if (c == '\x1b') return keycode::kEsc;
    if (c == '\b') return keycode::kBackspace;
    for (const CharKey& k : kCharKeys) {
        if (k.plain == c || k.shifted == c) {
            return static_cast<std::uint16_t>((k.scan << 8) | static_cast<std::uint8_t>(c));
        }
    }
    // Characters outside the table keep a scan code of zero.
    return static_cast<std::uint8_t>(c);
}

// The callback holds a plain pointer to the engine, so the engine must outlive the machine's use
// of it and must not move.
platform::MachineConfig Engine::withConsole(platform::MachineConfig config, Engine* engine,
                                            bool echo) {
    config.dos.consoleOut = [engine, echo](std::string_view text) {
        {
            std::lock_guard lock(engine->mutex_);
            engine->console_ += text;
        }
        // The echo is done after the lock is released, so a slow stdout does not hold up callers
        // of the getters.
        if (echo) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
    };
    return config;
}

Engine::Engine(platform::MachineConfig config, bool echoConsole)
    : machine_(
          std::make_unique<platform::Machine>(withConsole(std::move(config), this, echoConsole))),
      system_(std::make_unique<System>(*machine_)) {
    // Both hooks are in place before start() can create the thread that runs the system.
    machine_->input().setIdleHook([this](std::uint64_t seen) { onIdle(seen); });
    machine_->setScreenTextTrace([this](int x, int y, std::span<const std::uint8_t> text) {
        std::lock_guard lock(mutex_);
        textLog_.push_back(TextLogLine{x, y, cp437ToUtf8(text)});
    });
}

Engine::~Engine() {
    if (thread_.joinable()) {
        if (!finished()) {
            // The flag is set before the key is pushed, so a system that is busy now still gets
            // the quit key at its next idle report.
            setExitWhenIdle(true);
            // Nudge a system that is waiting right now.
            machine_->keyboard().push(keycode::kAltQ);
        }
        // Destroying a std::thread that is still joinable would terminate the program.
        thread_.join();
    }
}

void Engine::setExitWhenIdle(bool exit) {
    std::lock_guard lock(mutex_);
    exitWhenIdle_ = exit;
}

// Takes effect only if called before start(), which copies the hook into the system.
void Engine::setBeforeExit(std::function<void(System&)> hook) {
    beforeExit_ = std::move(hook);
}

void Engine::start() {
    system_->start.beforeExit = beforeExit_;
    // The farewell and the memory error go to the engine's console record and to the host.
    if (machine_->cooperative()) {
        // The system runs here, yielding to the host whenever it waits, until it ends.
        run();
        return;
    }
    thread_ = std::thread([this] { run(); });
}

// Nothing may escape this function, as an exception leaving a thread ends the whole program. A
// ProcessExit is a normal end and leaves the failure text empty; anything else gives code 70 and a
// text.
void Engine::run() {
    int code = 0;
    std::string failure;
    try {
        startUp(*system_);
    } catch (const platform::ProcessExit& exit) {
        code = exit.code;
    } catch (const std::exception& e) {
        failure = e.what();
        code = 70;
    } catch (...) {
        failure = "an unwind escaped the menu loop";
        code = 70;
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        exitCode_ = code;
        failure_ = failure;
    }
    cv_.notify_all();
}

void Engine::onIdle(std::uint64_t seen) {
    bool exitNow;
    {
        std::lock_guard lock(mutex_);
        idleGeneration_ = seen;
        exitNow = exitWhenIdle_;
    }
    cv_.notify_all();
    // Pushed again at each idle report while the flag is set, so one key used up by a prompt does
    // not end the attempt.
    if (exitNow) machine_->keyboard().push(keycode::kAltQ);
}

// Retries every millisecond while the keyboard refuses the key, and drops the key once the system
// has finished.
void Engine::press(std::uint16_t code, std::uint8_t shiftFlags) {
    machine_->keyboard().setShiftFlags(shiftFlags);
    while (!machine_->keyboard().push(code)) {
        if (finished()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Engine::type(std::string_view text) {
    for (char c : text) press(keyCodeForCharacter(c));
}

// An idle report counts only while its generation still equals the input's current one, so an
// outdated report is not taken for idleness. The result is false on timeout and also when the
// system has finished.
bool Engine::runToIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    auto idle = [&] { return idleGeneration_ == machine_->input().generation(); };
    cv_.wait_for(lock, timeout, [&] { return finished_ || idle(); });
    return !finished_ && idle();
}

bool Engine::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

// Blocks with no time limit and does not itself ask the system to quit. A second call skips the
// join and returns the stored code.
int Engine::waitForExit() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return exitCode_;
}

std::string Engine::consoleOutput() const {
    std::lock_guard lock(mutex_);
    return console_;
}

std::vector<TextLogLine> Engine::textLog() const {
    std::lock_guard lock(mutex_);
    return textLog_;
}

std::string Engine::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace talven::app
