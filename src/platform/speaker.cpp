/*
 * Port writes set the divisor and the gate bits, and update turns the two into a frequency,
 * recording the tone that a change brings to an end. One mutex guards the registers and the
 * events, and update relies on its caller holding it. The frequency is atomic as well, so it can
 * be read without the lock.
 */
#include "platform/speaker.h"

#include <utility>

namespace talven::platform {

void Speaker::out(std::uint16_t port, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    switch (port) {
        case 0x43:
            // A control word for channel 2 (bits 7-6 = 10b) resets the low/high byte sequence.
            if ((value & 0xC0) == 0x80) highByteNext_ = false;
            break;
        case 0x42:
            if (!highByteNext_) {
                latch_ = value;
                highByteNext_ = true;
            } else {
                // The low byte comes first: A9h, then 04h, gives 04A9h = 1193, which sounds at
                // 1000 Hz.
                divisor_ = static_cast<std::uint16_t>(latch_ | (value << 8));
                highByteNext_ = false;
                update();
            }
            break;
        case 0x61:
            port61_ = value;
            update();
            break;
        default:
            break;
    }
}

std::uint8_t Speaker::in(std::uint16_t port) const {
    std::lock_guard lock(mutex_);
    return port == 0x61 ? port61_ : 0xFF;
}

void Speaker::update() {
    // A divisor of 0 counts 65536 on the 8253.
    std::uint32_t divisor = divisor_ == 0 ? 65536u : divisor_;
    std::uint32_t hz = (port61_ & 0x03) == 0x03 ? kTimerInputHz / divisor : 0;
    std::uint32_t previous = soundingHz_.load(std::memory_order_relaxed);
    if (hz == previous) return;
    std::uint64_t now = clock_.nowMicros();
    // A tone still sounding is not yet among the events.
    if (previous != 0 && now > toneStart_)
        events_.push_back(ToneEvent{previous, toneStart_, now - toneStart_});
    toneStart_ = now;
    soundingHz_.store(hz, std::memory_order_relaxed);
}

std::vector<ToneEvent> Speaker::takeEvents() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

}  // namespace talven::platform
