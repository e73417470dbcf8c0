#include "core/tones.h"

#include <cstdint>

#include "core/system.h"

namespace talven {

namespace {

// Each tone is held for a time proportional to its timer divisor, so lower tones last longer;
// at two microseconds per count a sweep takes about a tenth of a second.
constexpr std::uint64_t kMicrosPerCount = 2;

void sweep(System& system, int fromHz, int toHz, int stepHz) {
    if (system.settings.quiet()) return;
    platform::Machine& m = system.machine;
    m.out(0x43, 0xB6);  // channel 2, low byte then high byte, square wave
    for (int hz = fromHz;; hz += stepHz) {
        const auto divisor =
            static_cast<std::uint16_t>(platform::kTimerInputHz / static_cast<std::uint32_t>(hz));
        m.out(0x61, static_cast<std::uint8_t>(m.in(0x61) | 0x03));
        m.out(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
        m.out(0x42, static_cast<std::uint8_t>(divisor >> 8));
        m.clock().delayMicros(divisor * kMicrosPerCount);
        if (hz == toHz) break;
    }
    m.out(0x61, static_cast<std::uint8_t>(m.in(0x61) & ~0x03));
}

}  // namespace

void blip(System& system) {
    sweep(system, 240, 750, 30);
}

void blop(System& system) {
    sweep(system, 630, 150, -30);
}

}  // namespace talven
