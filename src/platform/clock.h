#pragma once
// The system clock: DOS "get time" and the short delays of the tone sweeps. In the real mode it
// follows the host's monotonic clock and wall time; in the virtual mode (headless runs and
// tests) time stands still until the system waits, and a wait moves it on at once, so a test
// never sleeps and every run gives the same result.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace talven::platform {

enum class ClockMode { Real, Virtual };

// Gives the host the processor for about that long and returns. Set where the system cannot
// have a thread of its own (the browser: the page's event loop must run while the system
// waits); the machine then runs cooperatively, and every wait of the system goes through it.
using HostYield = std::function<void(std::chrono::microseconds)>;

struct TimeOfDay {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t hundredths = 0;
};

class Clock {
public:
    explicit Clock(ClockMode mode, HostYield yield = {});

    ClockMode mode() const { return mode_; }

    // Microseconds since the machine was switched on.
    std::uint64_t nowMicros() const;

    // DOS function 2Ch.
    TimeOfDay timeOfDay() const;

    // A delay loop: sleeps (or yields to the host) in the real mode, moves virtual time on in
    // the virtual mode.
    void delayMicros(std::uint64_t micros);

private:
    ClockMode mode_;
    HostYield yield_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::system_clock::time_point wallStart_;
    mutable std::mutex mutex_;
    std::uint64_t virtualMicros_ = 0;
};

}  // namespace talven::platform
