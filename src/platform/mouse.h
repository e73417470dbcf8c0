#pragma once
// The mouse driver (interrupt 33h functions 0, 5 and 0Bh): button-press counters and motion
// counters in mickeys, fed by the front-end.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/break_signal.h"
#include "platform/input_signal.h"

namespace talven::platform {

enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

struct MouseReset {
    std::uint16_t status = 0;   // FFFFh when a driver is installed, 0 otherwise
    std::uint16_t buttons = 0;  // number of buttons
};

struct MouseMotion {
    std::int16_t horizontal = 0;  // mickeys since the last read, right positive
    std::int16_t vertical = 0;    // mickeys since the last read, down positive
};

class Mouse {
public:
    Mouse(BreakSignal& breakSignal, InputSignal& input, bool installed, std::uint16_t buttons = 3)
        : break_(breakSignal), input_(input), installed_(installed), buttons_(buttons) {}

    // Whether interrupt vector 33h points at a driver.
    bool driverInstalled() const { return installed_; }

    // Front-end side (any thread).
    void addMotion(int horizontalMickeys, int verticalMickeys);
    void press(MouseButton button);

    // Driver functions, system thread.
    MouseReset reset();                             // function 0
    std::uint16_t takePresses(MouseButton button);  // function 5: presses since last call
    MouseMotion takeMotion();                       // function 0Bh

private:
    BreakSignal& break_;
    InputSignal& input_;
    bool installed_;
    std::uint16_t buttons_;
    std::mutex mutex_;
    std::array<std::uint16_t, 3> presses_{};
    int horizontal_ = 0;
    int vertical_ = 0;
};

}  // namespace talven::platform
