#pragma once
// The Mandelbrot generator's record: the six numbers the user enters, the range the picture
// goes into, and the history of the last three escape counts, which carries on from one picture
// row to the next and from one GO to the next. None of it is saved; all of it lasts until the
// program ends. The colour shift and the dither flag are options of their own (ui's
// OptionState), the colour planes the display's setting.

#include <array>
#include <cstdint>

namespace talven {

// A real number as the generator keeps it: a sign and a 48-bit magnitude of 16 integer and
// 32 fraction bits. The fields are those of the stored nine bytes, in their order.
struct Fixed48 {
    static constexpr std::uint8_t kPositive = 0x01;
    static constexpr std::uint8_t kNegative = 0xFF;
    static constexpr std::size_t kStoredBytes = 9;

    std::uint8_t sign = kPositive;
    std::uint16_t extension = 0;
    std::uint16_t integer = 0;
    std::uint16_t fractionHigh = 0;
    std::uint16_t fractionLow = 0;
};

// The Mandelbrot range as RANGE stored it: byte columns left < right, page rows top < bottom,
// and the picture's height in picture rows (page rows divided by the colour planes in use when
// the range was set).
struct MandelRange {
    std::int16_t leftByte = 0;
    std::int16_t rightByte = 0;
    std::int16_t topRow = 0;
    std::int16_t bottomRow = 0;
    std::uint16_t height = 0;
};

struct MandelState {
    Fixed48 pmax;
    Fixed48 pmin;
    Fixed48 qmax;
    Fixed48 qmin;
    Fixed48 iter;
    Fixed48 modulus;
    MandelRange range;
    // The counts of the last three computed pels, oldest first: h2, h1, h0. Never reset.
    std::array<std::uint16_t, 3> history{};
    // Threads that compute points for GO, the system thread included; 0 takes every core.
    unsigned threads = 0;
};

}  // namespace talven
