#pragma once
// The options kept outside the settings record: they last until the program ends and are never
// saved. Their menu commands share the confirmation of the settings record's options;
// the drawing, pointer and Mandelbrot code read them here.

#include <cstdint>

namespace talven {

// How a range being selected is marked on the screen (ENVIRN CONFIG RANGE).
enum class RangeIndicator : std::uint8_t {
    Box,   // the big filled block (the default)
    Line,  // an outline
};

struct OptionState {
    // The ranges of the values the menu commands store.
    static constexpr int kApplyModes = 6;      // DRAW APPLY
    static constexpr int kMaxPenWidth = 8;     // DRAW WIDTH
    static constexpr int kMaxColourShift = 4;  // DRAW MANDEL COLOR

    // DRAW WIDTH 1 … 8: the pen width in pels; 0 until the user first chooses one.
    std::uint16_t penWidth = 0;
    // DRAW APPLY: `ApplyMode` 0 punch, 1 XOR, 2 OR, 3 negative punch, 4 negative XOR,
    // 5 negative OR.
    std::uint8_t applyMode = 0;
    // DRAW SHADE: the current fill pattern, 0 … 17 (0 is solid white).
    std::uint8_t fillPattern = 0;
    // ENVIRN CONFIG RANGE BOX / LINE.
    RangeIndicator rangeIndicator = RangeIndicator::Box;
    // DRAW MANDEL COLOR 0 … 4: the Mandelbrot colour shift as the Mandelbrot generator applies it,
    // the count byte being shifted right by this many bits. (the option commands' table gives the
    // stored values 0, 2, 4, 6, 8: the original kept twice the shift, an index into a table of
    // words.)
    std::uint8_t mandelColourShift = 0;
    // DRAW MANDEL COLOR DITHER ON / F-Off: the simple dither of one-plane Mandelbrot pictures.
    bool mandelDither = false;
};

}  // namespace talven
