#pragma once
// The PC speaker: timer channel 2 (ports 42h and 43h, input clock 1193182 Hz) gated by bits 0
// and 1 of port 61h. Every stretch of sound becomes a tone event of a frequency and a duration.
// The SDL front-end plays the current frequency live; tests and the headless front-end read
// the recorded events.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace talven::platform {

inline constexpr std::uint32_t kTimerInputHz = 1193182;

struct ToneEvent {
    std::uint32_t frequencyHz = 0;
    std::uint64_t startMicros = 0;
    std::uint64_t durationMicros = 0;
};

class Speaker {
public:
    explicit Speaker(Clock& clock) : clock_(clock) {}

    void out(std::uint16_t port, std::uint8_t value);
    std::uint8_t in(std::uint16_t port) const;

    // Frequency sounding now, 0 when silent. Read by the audio thread.
    std::uint32_t soundingHz() const { return soundingHz_.load(std::memory_order_relaxed); }

    // Tones that have ended, in order; taking them empties the record.
    std::vector<ToneEvent> takeEvents();

private:
    void update();

    Clock& clock_;
    mutable std::mutex mutex_;
    std::uint8_t port61_ = 0;
    std::uint16_t divisor_ = 0;
    std::uint16_t latch_ = 0;
    bool highByteNext_ = false;
    std::atomic<std::uint32_t> soundingHz_{0};
    std::uint64_t toneStart_ = 0;
    std::vector<ToneEvent> events_;
};

}  // namespace talven::platform
