/*
 * Checks where fitPicture places a frame in a window: the monitor's shape is kept, the rest is
 * split into equal borders, and a whole scale can win over a larger uneven one.
 */
#include "app/picture_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talven::app {

// Stands outside the unnamed namespace, beside PictureRect, so that GoogleTest finds it by
// argument lookup and prints 1280x960+320+60 on failure.
std::ostream& operator<<(std::ostream& out, const PictureRect& r) {
    return out << r.width << 'x' << r.height << '+' << r.x << '+' << r.y;
}

namespace {

TEST(PictureFit, KeepsTheMonitorShapeAndPrefersWholeScales) {
    struct Case {
        const char* what;
        int frameWidth;
        int frameHeight;
        double aspect;
        int outputWidth;
        int outputHeight;
        PictureRect expected;
    };
    // In 1920x1080 a full-height picture would be 1440 wide, but the doubled 1280x960 is expected,
    // at (1920 - 1280) / 2 = 320. Fractions are cut: 1000 * 4 / 3 gives 1333 and half of 267 gives
    // 133.
    const Case cases[] = {
        {"VGA at its own size", 640, 480, 4.0 / 3, 640, 480, {0, 0, 640, 480}},
        {"VGA doubled", 640, 480, 4.0 / 3, 1280, 960, {0, 0, 1280, 960}},
        {"VGA, no whole scale fits", 640, 480, 4.0 / 3, 1024, 768, {0, 0, 1024, 768}},
        {"VGA doubled, centred", 640, 480, 4.0 / 3, 1920, 1080, {320, 60, 1280, 960}},
        {"VGA shrunk", 640, 480, 4.0 / 3, 320, 240, {0, 0, 320, 240}},
        {"EGA letterboxed", 640, 350, 4.0 / 3, 800, 800, {0, 100, 800, 600}},
        {"EGA pillarboxed", 640, 350, 4.0 / 3, 1000, 600, {100, 0, 800, 600}},
        {"CGA 640x200 made 4:3", 640, 200, 4.0 / 3, 1600, 1000, {133, 0, 1333, 1000}},
        {"320x200 at 5 by 6", 320, 200, 4.0 / 3, 1700, 1300, {50, 50, 1600, 1200}},
        {"no shape: square pels", 400, 300, 0.0, 800, 800, {0, 100, 800, 600}},
        {"no picture yet", 0, 0, 4.0 / 3, 640, 480, {}},
        {"minimised window", 640, 480, 4.0 / 3, 0, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitPicture(c.frameWidth, c.frameHeight, c.aspect, c.outputWidth, c.outputHeight),
                  c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace talven::app
