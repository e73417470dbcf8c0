// TYPE and FAT BITS on the whole running program: keys in, the page and the rendered screen
// out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine.h"
#include "core/fonts.h"
#include "core/system.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using namespace test::keys;

// The program in view mode, the pointer where start-up puts it (128, 80) and the window at
// the page's top-left.
class TypingProgram : public test::ScenarioRun {
public:
    TypingProgram() {
        start();
        press(kEsc);
    }
    ~TypingProgram() { EXPECT_EQ(quit(), 0) << engine().failure(); }
    // Whether page pel (x, row) is set; read while the program waits for a key.
    bool pagePel(int x, int row) {
        PageStore& page = system().page;
        page.primaryBand = static_cast<std::int16_t>(row / page.rowsPerBand());
        const std::uint8_t* band = page.mapPrimary();
        const std::uint8_t b =
            band[static_cast<std::size_t>(row % page.rowsPerBand()) * page.rowBytes() + x / 8];
        return (b & (0x80 >> (x % 8))) != 0;
    }
    // The eight pels from (x, y) on the screen as a monitor shows it, lit pels as set bits.
    std::uint8_t shown(int x, int y) {
        const platform::RenderedFrame frame = engine().machine().video().render();
        int bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits = bits << 1 |
                   (frame.pixels[static_cast<std::size_t>(y * frame.width + x + i)] != 0 ? 1 : 0);
        }
        return static_cast<std::uint8_t>(bits);
    }
};

TEST(TypingRun, AltTTypesIntoThePageAndTheKeyShowsAtOnce) {
    TypingProgram run;
    run.press(kAltT);
    run.type("AB");
    // The 14-row font 0 at the pointer: A at pel 128, B at 136; the hand is now right of them.
    const auto font = builtInFont(0);
    for (int k = 0; k < 14; ++k) {
        const std::uint8_t a = font[1 + 'A' * 14 + static_cast<std::size_t>(k)];
        const std::uint8_t b = font[1 + 'B' * 14 + static_cast<std::size_t>(k)];
        EXPECT_EQ(run.shown(128, 80 + k), a) << "screen, row " << k;
        EXPECT_EQ(run.shown(136, 80 + k), b) << "screen, row " << k;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(run.pagePel(128 + i, 80 + k), (a & (0x80 >> i)) != 0) << k << "," << i;
        }
    }
    EXPECT_EQ(run.system().pointer.pointerX, 144);
    run.press(kEsc);  // TYPE ends; view mode goes on
    EXPECT_EQ(run.system().fonts.renderScale, 1);
    EXPECT_EQ(run.shown(128, 83), font[1 + 'A' * 14 + 3]);
}

TEST(TypingRun, FatBitsSetsAndClearsPelsThroughKeys) {
    TypingProgram run;
    run.press(kAltZ);
    EXPECT_TRUE(run.system().display.magnified);
    // The pointer at screen (128, 80) is on page pel 16, row 10.
    run.press(kEnter);
    run.press(kRight);  // one page pel
    run.press(kEnter);
    run.press(kEnter);  // twice on the same place: still set
    EXPECT_TRUE(run.pagePel(17, 10));
    run.press(kSpace);
    run.press(kLeft);
    for (int i = 0; i < 4; ++i) run.press(kDown);  // 2 lines each: the next page row
    run.press(kEnter);
    for (int i = 0; i < 4; ++i) run.press(kRight);  // the hand away from the blocks
    // Each page pel is an 8 × 8 block, shown as soon as it changed.
    for (int y = 80; y < 96; ++y) {
        EXPECT_EQ(run.shown(128, y), 0xFF) << y;
        EXPECT_EQ(run.shown(136, y), 0x00) << y;
    }
    run.press(kEsc);
    EXPECT_FALSE(run.system().display.magnified);
    EXPECT_TRUE(run.pagePel(16, 10));
    EXPECT_FALSE(run.pagePel(17, 10));
    EXPECT_TRUE(run.pagePel(16, 11));
    EXPECT_FALSE(run.pagePel(15, 10));
    EXPECT_FALSE(run.pagePel(16, 12));
    // The normal view again, at the window position it had: pel 16 of row 10 is one pel.
    EXPECT_EQ(run.system().display.viewOffset, 0);
    EXPECT_EQ(run.shown(16, 10), 0x80);
}

TEST(TypingRun, FatBitsFromTheAlterationListComesBackToTheList) {
    TypingProgram run;
    run.type("I");   // the IMAGE alteration list from view mode
    run.type("FF");  // FADE, then FAT BITS
    run.press(kEnter);
    EXPECT_TRUE(run.system().display.magnified);
    run.press(kEnter);
    run.press(kEsc);
    EXPECT_FALSE(run.system().display.magnified);
    EXPECT_TRUE(run.pagePel(16, 10));
}

}  // namespace
}  // namespace talven
