/*
 * Passes key codes from the front-end to the system thread through a bounded queue; a key that
 * goes in also moves the input generation, which ends a blocking read.
 */
#include "platform/keyboard.h"

namespace talven::platform {

bool Keyboard::push(std::uint16_t code) {
    {
        std::lock_guard lock(mutex_);
        if (buffer_.size() >= kBufferKeys) return false;
        buffer_.push_back(code);
        count_.store(buffer_.size(), std::memory_order_release);
    }
    input_.notify();
    return true;
}

void Keyboard::setShiftFlags(std::uint8_t flags) {
    std::lock_guard lock(mutex_);
    shiftFlags_ = flags;
}

std::size_t Keyboard::waiting() const {
    std::lock_guard lock(mutex_);
    return buffer_.size();
}

std::uint16_t Keyboard::readKey() {
    for (;;) {
        break_.check();
        // The generation is read before the buffer is looked at: a key pushed in between moves it,
        // so the wait below returns at once instead of sleeping past that key.
        std::uint64_t seen = input_.generation();
        {
            std::lock_guard lock(mutex_);
            if (!buffer_.empty()) {
                std::uint16_t code = buffer_.front();
                buffer_.pop_front();
                count_.store(buffer_.size(), std::memory_order_release);
                return code;
            }
        }
        // Mouse input and Ctrl-Break end this wait too, so the loop looks again.
        input_.waitFor(seen, std::nullopt);
    }
}

std::optional<std::uint16_t> Keyboard::peekKey() {
    break_.check();
    if (count_.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (buffer_.empty()) return std::nullopt;
    return buffer_.front();
}

std::uint8_t Keyboard::shiftFlags() {
    break_.check();
    std::lock_guard lock(mutex_);
    return shiftFlags_;
}

}  // namespace talven::platform
