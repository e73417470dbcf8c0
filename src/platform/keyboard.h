#pragma once
// The BIOS keyboard: a buffer of 16-bit key codes (scan code in the high byte, character in
// the low byte) and the shift flags, fed by the front-end, read through the three functions of
// interrupt 16h the system uses.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/break_signal.h"
#include "platform/input_signal.h"
#include "platform/scan_codes.h"

namespace talven::platform {

class Keyboard {
public:
    // The PC BIOS buffer holds 16 words, one of which is always free.
    static constexpr std::size_t kBufferKeys = 15;

    Keyboard(BreakSignal& breakSignal, InputSignal& input) : break_(breakSignal), input_(input) {}

    // Front-end side (any thread). A key pressed into a full buffer is lost, as on a PC.
    bool push(std::uint16_t code);
    void setShiftFlags(std::uint8_t flags);
    std::size_t waiting() const;

    // Interrupt 16h, system thread. Function 0 waits for a key and removes it.
    std::uint16_t readKey();
    // Function 1: the next key without removing it, or nothing.
    std::optional<std::uint16_t> peekKey();
    // Function 2: the shift-state byte.
    std::uint8_t shiftFlags();

private:
    BreakSignal& break_;
    InputSignal& input_;
    mutable std::mutex mutex_;
    std::deque<std::uint16_t> buffer_;
    // The buffer's length, also readable without the lock: the keyboard check before every
    // byte of a print job finds it empty without taking the lock.
    std::atomic<std::size_t> count_{0};
    std::uint8_t shiftFlags_ = 0;
};

}  // namespace talven::platform
