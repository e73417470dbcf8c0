/*
 * Puts a VideoCard into a mode through int 10h and port writes, stores a few bytes in its display
 * memory and checks the frame that render() returns. Small set-up helpers are shared as plain
 * functions, so the case tables can hold them beside lambdas. Most checks light single pels at
 * hand-computed offsets, which ties a memory address to a screen position; others compare frame
 * sizes, colours and the generation counter. The last test renders while a second thread writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/video_card.h"

namespace talven::platform {
namespace {

// Pels are 0xRRGGBB; the blue background of the CGA test, for instance, is 0x0000AA.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// BX matters just for set-ups that carry a second number there: the Everex case passes 2, and the
// Video 7 cases pass 60h or 61h with AX = 6F05h.
void setMode(VideoCard& card, std::uint16_t ax, std::uint16_t bx = 0) {
    Regs regs;
    regs.ax = ax;
    regs.bx = bx;
    card.int10(regs);
}

// Pixels are stored row by row. at() throws past the end of the frame, but an x beyond the width
// with a lower y would land on a following line, so x must stay below the width.
std::uint32_t pel(const RenderedFrame& frame, int x, int y) {
    return frame.pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                           static_cast<std::size_t>(x));
}

// The special set-ups as the system programs them.
void hercules(VideoCard& card) {
    setMode(card, 0x0043);
    card.out(0x3BF, 3);
    card.out(0x3B8, 2);
    // Values for 6845 registers 0 to 11. Register 1 gives 2Dh = 45 words of 16 pels, which is 720
    // pels or 90 bytes a line; register 6 gives 57h = 87 rows of four scan lines (register 9 holds
    // 3), which is 348 lines.
    const std::array<std::uint8_t, 12> crtc = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                               0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    for (std::uint8_t i = 0; i < crtc.size(); ++i) {
        card.out(0x3B4, i);
        card.out(0x3B5, crtc[i]);
    }
    // Clears all four 8 KB banks before the next write to 3B8h turns the picture on. The
    // interleave test counts lit pels, so leftover bytes would break it.
    card.writeBlock(0xB000, 0, std::vector<std::uint8_t>(32768, 0));
    card.out(0x3B8, 0x0A);
}
void genius(VideoCard& card) {
    setMode(card, 0x0008);
    card.out(0x3B0, 1);
    card.out(0x3B8, 0);
    card.out(0x3D8, 8);
}
// Selects the field that the processor reads and writes at A000h: C8h is field 1 and CBh field 2
// of the 1280 x 800 picture. It sets no mode, so it can be called again between writes without
// losing what is stored.
void amdekField(VideoCard& card, std::uint8_t control) {
    card.out(0x3DF, control);
    card.out(0x3DD, 0);
    card.out(0x3DE, 0);
}

// Screen line y of a banked mode lies in bank y mod banks: a pel set in each bank's first
// lines shows on the lines the interleave gives, and nowhere else.
TEST(VideoRender, InterleavedBanksGiveTheScreenLinesInOrder) {
    struct Case {
        const char* what;
        Adapter adapter;
        std::function<void(VideoCard&)> setUp;
        std::uint16_t segment;
        int banks;
        int lineBytes;
    };
    const std::array<Case, 4> cases{{
        {"CGA 640 x 200", Adapter::Cga, [](VideoCard& c) { setMode(c, 0x0006); }, 0xB800, 2, 80},
        {"Olivetti 640 x 400", Adapter::Att, [](VideoCard& c) { setMode(c, 0x0040); }, 0xB800, 4,
         80},
        {"VGA mode 40h", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x0040); }, 0xB800, 4, 80},
        {"Hercules", Adapter::Hercules, hercules, 0xB000, 4, 90},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoCard card(c.adapter);
        c.setUp(card);
        // Bank b, bank line 1: pel b + 8 of screen line banks + b.
        for (int b = 0; b < c.banks; ++b) {
            card.write(c.segment, static_cast<std::uint16_t>(b * 8192 + c.lineBytes + 1),
                       static_cast<std::uint8_t>(0x80 >> b));
        }
        const RenderedFrame frame = card.render();
        int lit = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (pel(frame, x, y) == kBlack) continue;
                ++lit;
                // x - 8 recovers the bank number from the pel, so a bank shown on another bank's
                // line fails here.
                EXPECT_EQ(y, c.banks + (x - 8)) << "pel " << x;
            }
        }
        // The loop above checks nothing on a black frame; the count catches missing banks as well
        // as repeated ones.
        EXPECT_EQ(lit, c.banks);
    }
}

TEST(VideoRender, EveryModeShowsThePictureSizeOfItsGeometry) {
    struct Case {
        const char* what;
        Adapter adapter;
        std::function<void(VideoCard&)> setUp;
        int width;
        int height;
        bool portrait;
    };
    const std::array<Case, 13> cases{{
        {"CGA four colours", Adapter::Cga, [](VideoCard& c) { setMode(c, 0x0004); }, 320, 200,
         false},
        {"mode 10h", Adapter::Ega, [](VideoCard& c) { setMode(c, 0x0010); }, 640, 350, false},
        {"mode 12h", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x0012); }, 640, 480, false},
        {"mode 53h", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x0053); }, 640, 560, false},
        {"mode 59h", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x0059); }, 720, 512, false},
        {"mode 7Ch", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x007C); }, 512, 512, false},
        {"Everex", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x0070, 2); }, 800, 600, false},
        {"Video 7 60h", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x6F05, 0x60); }, 752, 410,
         false},
        {"Video 7 61h", Adapter::Vga, [](VideoCard& c) { setMode(c, 0x6F05, 0x61); }, 720, 540,
         false},
        {"Hercules", Adapter::Hercules, hercules, 720, 348, false},
        {"Genius", Adapter::Genius, genius, 728, 1008, true},
        {"AMDEK 640 x 400", Adapter::Amdek,
         [](VideoCard& c) {
             // The field control is written before the mode set here and in the two-field test;
             // keep that order.
             amdekField(c, 0x88);
             setMode(c, 0x0088);
         },
         640, 400, false},
        {"AMDEK two fields", Adapter::Amdek,
         [](VideoCard& c) {
             amdekField(c, 0xC8);
             setMode(c, 0x00C8);
         },
         1280, 800, false},
    }};
    for (const Case& c : cases) {
        VideoCard card(c.adapter);
        c.setUp(card);
        const RenderedFrame frame = card.render();
        EXPECT_EQ(frame.width, c.width) << c.what;
        EXPECT_EQ(frame.height, c.height) << c.what;
        EXPECT_EQ(frame.pixels.size(),
                  static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height))
            << c.what;
        // An aspect below 1 means a picture taller than it is wide, as on the Genius.
        EXPECT_EQ(frame.displayAspect < 1.0, c.portrait) << c.what;
    }
}

TEST(VideoRender, GeniusShowsA000hAboveAndB800hBelowLine512) {
    VideoCard card(Adapter::Genius);
    genius(card);
    card.write(0xA000, 0, 0x80);              // line 0, pel 0
    // A line is 91 bytes, 728 pels. Byte 90 with its lowest bit set is pel 90 * 8 + 7 = 727.
    card.write(0xA000, 511 * 91 + 90, 0x01);  // line 511, pel 727
    card.write(0xB800, 0, 0x40);              // line 512, pel 1
    // Lines count from 0 again in the second segment: 512 + 495 = 1007, the last line.
    card.write(0xB800, 495 * 91 + 1, 0x80);   // line 1007, pel 8
    const RenderedFrame frame = card.render();
    EXPECT_EQ(pel(frame, 0, 0), kWhite);
    EXPECT_EQ(pel(frame, 727, 511), kWhite);
    EXPECT_EQ(pel(frame, 1, 512), kWhite);
    EXPECT_EQ(pel(frame, 8, 1007), kWhite);
    EXPECT_EQ(pel(frame, 0, 512), kBlack);
    // Back to text the way the system leaves: the BIOS mode, then the text side on.
    setMode(card, 0x0007);
    card.out(0x3B8, 0x28);
    card.out(0x3D8, 0x00);
    EXPECT_EQ(card.render().height, 350);
}

TEST(VideoRender, AmdekTwoFieldsGiveTheEvenAndTheOddLines) {
    VideoCard card(Adapter::Amdek);
    amdekField(card, 0xC8);
    setMode(card, 0x00C8);
    card.write(0xA000, 160 * 3, 0x80);  // field 1, line 3: screen line 6
    amdekField(card, 0xCB);
    card.write(0xA000, 160 * 3, 0x40);  // field 2, line 3: screen line 7
    const RenderedFrame frame = card.render();
    EXPECT_EQ(pel(frame, 0, 6), kWhite);
    EXPECT_EQ(pel(frame, 1, 7), kWhite);
    EXPECT_EQ(pel(frame, 1, 6), kBlack);
    EXPECT_EQ(pel(frame, 0, 7), kBlack);
    // The processor sees the field selected last.
    EXPECT_EQ(card.read(0xA000, 160 * 3), 0x40);
    // Both fields were written at the same offset, so reading 80h back shows that the second write
    // left field 1 alone.
    amdekField(card, 0xC8);
    EXPECT_EQ(card.read(0xA000, 160 * 3), 0x80);
}

TEST(VideoRender, PlanarPelsTakeTheirColourFromThePaletteRegisters) {
    VideoCard card(Adapter::Vga);
    setMode(card, 0x0012);
    // Pel 0 has colour 5 (planes 0 and 2), pel 1 colour 10 (planes 1 and 3).
    const std::array<std::uint8_t, 4> planes = {0x80, 0x40, 0x80, 0x40};
    for (int p = 0; p < 4; ++p) {
        card.out(0x3C4, 2);
        // The map mask enables one plane at a time; otherwise each byte would reach the other
        // planes too.
        card.out(0x3C5, static_cast<std::uint8_t>(1 << p));
        card.write(0xA000, 0, planes[static_cast<std::size_t>(p)]);
    }
    RenderedFrame frame = card.render();
    EXPECT_EQ(pel(frame, 0, 0), 0xAA00AAu);  // magenta
    EXPECT_EQ(pel(frame, 1, 0), 0x55FF55u);  // light green (3Ah)
    EXPECT_EQ(pel(frame, 2, 0), kBlack);

    // Entries 0 to 15 are the palette registers and entry 16 the overscan. Bits 0 to 2 add AAh to
    // blue, green and red, and bits 3 to 5 add 55h. Colour 5 takes 3Ch: red AAh + 55h = FFh, green
    // and blue 55h.
    std::array<std::uint8_t, 17> table = {0x00, 0x01, 0x02, 0x03, 0x04, 0x3C, 0x14, 0x07, 0x38,
                                          0x39, 0x11, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01};
    card.setAllPaletteRegisters(table);
    frame = card.render();
    EXPECT_EQ(pel(frame, 0, 0), 0xFF5555u);  // 3Ch: red, with the secondary green and blue
    EXPECT_EQ(pel(frame, 1, 0), 0x0055AAu);  // 11h: blue and secondary green
    EXPECT_EQ(frame.border, 0x0000AAu);      // overscan 01h

    // The attribute controller through its port: index 0 then data, after a status read.
    card.in(0x3DA);
    card.out(0x3C0, 0x00);
    card.out(0x3C0, 0x3F);
    EXPECT_EQ(pel(card.render(), 2, 0), kWhite);
}

TEST(VideoRender, CgaFourColourModeFollowsBackgroundAndPaletteSelect) {
    VideoCard card(Adapter::Cga);
    setMode(card, 0x0004);
    card.write(0xB800, 0, 0b00'01'10'11);  // pels of colour 0, 1, 2, 3
    auto colours = [&card] {
        const RenderedFrame f = card.render();
        return std::array<std::uint32_t, 4>{pel(f, 0, 0), pel(f, 1, 0), pel(f, 2, 0), pel(f, 3, 0)};
    };
    auto function0B = [&card](std::uint8_t bh, std::uint8_t bl) {
        Regs regs;
        regs.ax = 0x0B00;
        regs.setBh(bh);
        regs.setBl(bl);
        card.int10(regs);
    };
    // The BIOS leaves palette 1 with intensity: light cyan, light magenta, white.
    EXPECT_EQ(colours(), (std::array<std::uint32_t, 4>{kBlack, 0x55FFFF, 0xFF55FF, kWhite}));
    function0B(1, 0);  // palette 0: light green, light red, yellow
    EXPECT_EQ(colours(), (std::array<std::uint32_t, 4>{kBlack, 0x55FF55, 0xFF5555, 0xFFFF55}));
    // Palette 0 stays selected from the call before. Bit 4 of BL is clear, so the three colours
    // lose their intensity and yellow turns brown.
    function0B(0, 0x01);  // blue background, intensity off
    EXPECT_EQ(colours(), (std::array<std::uint32_t, 4>{0x0000AA, 0x00AA00, 0xAA0000, 0xAA5500}));
    EXPECT_EQ(card.render().border, 0x0000AAu);
}

TEST(VideoRender, TwoColourModesAreWhiteOnBlackAndEveryWriteMovesTheGeneration) {
    VideoCard card(Adapter::Vga);
    setMode(card, 0x0006);
    const std::uint64_t before = card.generation();
    card.write(0xB800, 0, 0x80);
    const std::uint64_t afterWrite = card.generation();
    EXPECT_GT(afterWrite, before);
    card.read(0xB800, 0);
    // Reading display memory must not count as a change of the picture.
    EXPECT_EQ(card.generation(), afterWrite);
    const RenderedFrame frame = card.render();
    EXPECT_EQ(pel(frame, 0, 0), kWhite);
    EXPECT_EQ(pel(frame, 1, 0), kBlack);
    const std::vector<std::uint8_t> block(80, 0xFF);
    card.writeBlock(0xB800, 0x2000, block);
    EXPECT_GT(card.generation(), afterWrite);
    EXPECT_EQ(pel(card.render(), 639, 1), kWhite);
}

// The front-end renders while the system thread writes; each render sees whole writes.
TEST(VideoRender, RenderRunsBesideWritesFromAnotherThread) {
    VideoCard card(Adapter::Vga);
    setMode(card, 0x0012);
    std::atomic<bool> rendering{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The writes start once the renders do, so that the two overlap however the threads
        // are scheduled.
        while (!rendering) std::this_thread::yield();
        const std::vector<std::uint8_t> line(80, 0xFF);
        // The mode set leaves all four planes enabled, so each FFh byte becomes eight pels of
        // colour 15, white.
        for (std::uint16_t y = 0; y < 480; ++y)
            card.writeBlock(0xA000, static_cast<std::uint16_t>(y * 80), line);
        done = true;
    });
    rendering = true;
    // The body runs at least once, even if the writer has already finished.
    do {
        const RenderedFrame frame = card.render();
        ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    } while (!done);
    writer.join();
    // Taken after the join, so this frame must hold all 480 lines, from the first pel to the last.
    const RenderedFrame last = card.render();
    EXPECT_EQ(pel(last, 0, 0), kWhite);
    EXPECT_EQ(pel(last, 639, 479), kWhite);
}

}  // namespace
}  // namespace talven::platform
