#pragma once
// Marks drawn on the screen only, by exclusive-or: the pointer, the range highlight, rubber
// bands. Drawing a mark a second time removes it; the next refresh removes it too.

#include <cstdint>

namespace talven {

struct System;

// Exclusive-ors bytes of display memory through the bank interleave. On the planar modes the
// graphics controller combines the written byte with the latches on all four planes, so the
// colour planes in use keep their own pels; the controller goes back to plain writes when the
// object goes.
class ScreenXor {
public:
    explicit ScreenXor(System& system);
    ~ScreenXor();
    ScreenXor(const ScreenXor&) = delete;
    ScreenXor& operator=(const ScreenXor&) = delete;

    // The byte at `column` of screen line `line`; nothing outside the screen.
    void flipByte(int line, int column, std::uint8_t bits);
    // One pel.
    void flipPel(int x, int line);
    // Pels x0 … x1 − 1 of one line.
    void flipRun(int x0, int x1, int line);

private:
    System& system_;
    bool active_ = false;
    bool planar_ = false;
};

}  // namespace talven
