/*
 * Collects motion and button presses from the feeding thread until the system thread takes them.
 * Each add updates its counter under the lock and then signals input; each take returns the count
 * and clears it in the same locked step, so no event is lost or reported twice. Without an
 * installed driver the feeding calls do nothing and the counters stay at zero.
 */
#include "platform/mouse.h"

#include <algorithm>
#include <utility>

namespace talven::platform {

namespace {
std::int16_t clampCounter(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}
}  // namespace

void Mouse::addMotion(int horizontalMickeys, int verticalMickeys) {
    if (!installed_) return;
    {
        std::lock_guard lock(mutex_);
        // Saturates instead of wrapping: 20 mickeys added to 32760 give 32767.
        horizontal_ = std::clamp(horizontal_ + horizontalMickeys, -32768, 32767);
        vertical_ = std::clamp(vertical_ + verticalMickeys, -32768, 32767);
    }
    input_.notify();
}

void Mouse::press(MouseButton button) {
    if (!installed_) return;
    {
        std::lock_guard lock(mutex_);
        auto& count = presses_[static_cast<std::size_t>(button)];
        if (count < 0xFFFF) ++count;
    }
    input_.notify();
}

MouseReset Mouse::reset() {
    break_.check();
    if (!installed_) return {};
    std::lock_guard lock(mutex_);
    presses_ = {};
    horizontal_ = vertical_ = 0;
    return MouseReset{0xFFFF, buttons_};
}

std::uint16_t Mouse::takePresses(MouseButton button) {
    break_.check();
    std::lock_guard lock(mutex_);
    return std::exchange(presses_[static_cast<std::size_t>(button)], std::uint16_t{0});
}

MouseMotion Mouse::takeMotion() {
    break_.check();
    std::lock_guard lock(mutex_);
    // addMotion keeps both sums in 16-bit range, so the narrowing here loses nothing.
    MouseMotion motion{clampCounter(horizontal_), clampCounter(vertical_)};
    horizontal_ = vertical_ = 0;
    return motion;
}

}  // namespace talven::platform
