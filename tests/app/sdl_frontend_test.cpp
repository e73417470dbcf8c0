/*
 * Checks windowSizeFor for a 4:3 monitor against a table of modes and rooms. Where the mode fits,
 * the width is a whole multiple of the frame's and the height follows from the shape. Where it
 * does not, the room's height sets the size.
 */
#include "app/sdl_frontend.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talven::app {

// GoogleTest prints a mismatched size through this; inside the unnamed namespace,
// argument-dependent lookup would not find it.
std::ostream& operator<<(std::ostream& out, const WindowSize& s) {
    return out << s.width << 'x' << s.height;
}

namespace {

TEST(WindowSizeFor, TheLargestWholeMultipleOfTheModeInTheMonitorsShape) {
    // Hercules: 3 x 720 = 2160 is past 2016, so 1440 wide and 1440 / (4/3) = 1080 high. The
    // oversized mode: 704 x 4/3 = 938.7, rounded to 939.
    struct Case {
        const char* what;
        int frameWidth;
        int frameHeight;
        int roomWidth;
        int roomHeight;
        WindowSize expected;
    };
    // Rooms of 1024 x 768, 1920 x 1080 and 2048 x 1536 desktops less a frame's 32 x 64.
    const Case cases[] = {
        {"VGA on a small desktop", 640, 480, 992, 704, {640, 480}},
        {"VGA doubled", 640, 480, 1888, 1016, {1280, 960}},
        {"VGA three times", 640, 480, 2016, 1472, {1920, 1440}},
        {"800 x 600 twice", 800, 600, 2016, 1472, {1600, 1200}},
        {"Hercules twice as wide, 4:3", 720, 348, 2016, 1472, {1440, 1080}},
        {"CGA 320 x 200 six times as wide, 4:3", 320, 200, 2016, 1472, {1920, 1440}},
        {"EGA 640 x 350 at 4:3", 640, 350, 1888, 1016, {1280, 960}},
        {"a mode larger than the desktop: its shape", 1024, 768, 992, 704, {939, 704}},
        {"one times too high for the room", 640, 480, 992, 400, {533, 400}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowSizeFor(c.frameWidth, c.frameHeight, 4.0 / 3, c.roomWidth, c.roomHeight),
                  c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace talven::app
