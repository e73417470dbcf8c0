/*
 * Counts microseconds since the Clock was built and derives the time of day from that count. In
 * the virtual mode the count is virtualMicros_, which only delayMicros moves, under the mutex that
 * nowMicros also takes; in the real mode it is the steady clock's distance from start_, so a later
 * change of the host's wall clock does not show.
 */
#include "platform/clock.h"

#include <ctime>
#include <thread>
#include <utility>

namespace talven::platform {

Clock::Clock(ClockMode mode, HostYield yield)
    : mode_(mode),
      yield_(std::move(yield)),
      start_(std::chrono::steady_clock::now()),
      wallStart_(std::chrono::system_clock::now()) {}

std::uint64_t Clock::nowMicros() const {
    if (mode_ == ClockMode::Virtual) {
        std::lock_guard lock(mutex_);
        return virtualMicros_;
    }
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

TimeOfDay Clock::timeOfDay() const {
    // Wall time at switch-on plus the machine's own elapsed time, so virtual time advances the
    // clock the system reads exactly as far as its waits moved it.
    auto wall = wallStart_ + std::chrono::microseconds(nowMicros());
    std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    auto sinceSecond = wall - std::chrono::system_clock::from_time_t(t);
    // A rest of 987 ms gives 98 hundredths. The clamp below keeps the field within 0 to 99 even
    // where to_time_t rounds up and leaves a negative rest.
    auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    TimeOfDay result;
    result.hours = static_cast<std::uint8_t>(local.tm_hour);
    result.minutes = static_cast<std::uint8_t>(local.tm_min);
    result.seconds = static_cast<std::uint8_t>(local.tm_sec);
    result.hundredths = static_cast<std::uint8_t>(centis < 0 ? 0 : (centis > 99 ? 99 : centis));
    return result;
}

void Clock::delayMicros(std::uint64_t micros) {
    if (mode_ == ClockMode::Virtual) {
        std::lock_guard lock(mutex_);
        virtualMicros_ += micros;
        return;
    }
    if (yield_) {
        yield_(std::chrono::microseconds(micros));
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

}  // namespace talven::platform
