/*
 * Calls the video BIOS of a VideoCard through interrupt 10h and checks the registers that come
 * back, along with the ROM text and display memory. The table tests build a new card for each
 * case, so every case begins in the card's starting mode and nothing carries over. The other tests
 * keep one card over several calls, because the effect of an earlier call is what they look at.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/video_card.h"

namespace talven::platform {
namespace {

// int10 changes the register set in place, and the whole set is returned so that a test can also
// see which registers were left alone.
Regs call(VideoCard& card, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
    Regs regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    card.int10(regs);
    return regs;
}

// Bit 7 of the answer is the keep-memory flag of the last mode set, so mode 10h set with memory
// kept reads as 90h.
std::uint8_t currentMode(VideoCard& card) {
    return call(card, 0x0F00).al();
}

std::string romText(const VideoCard& card, std::uint16_t offset, int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(card.readRom(0xFC00, static_cast<std::uint16_t>(offset + i)));
    return text;
}

// What each personality answers to the calls that tell adapters apart.
TEST(VideoBios, EachPersonalityAnswersTheDetectionCallsAsItsHardware) {
    struct Case {
        Adapter adapter;
        bool displayCombination;  // function 1Ah answers with AL = 1Ah
        // Compared only where function 1Ah answers; the zeros of the other rows are not looked at.
        std::uint8_t activeDisplay;
        bool egaInformation;  // function 12h BL = 10h changes BL and CX
        bool olivettiRom;
        bool memoryAtB000Beyond4K;
        std::uint8_t startMode;
    };
    const std::array<Case, 7> cases{{
        {Adapter::Vga, true, 0x08, true, false, false, 0x03},
        {Adapter::Ega, false, 0, true, false, false, 0x03},
        {Adapter::Cga, false, 0, false, false, false, 0x03},
        {Adapter::Hercules, false, 0, false, false, true, 0x07},
        {Adapter::Att, false, 0, false, true, false, 0x03},
        {Adapter::Genius, false, 0, false, false, false, 0x07},
        {Adapter::Amdek, false, 0, false, false, false, 0x03},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adapterName(c.adapter)));
        VideoCard card(c.adapter);
        EXPECT_EQ(currentMode(card), c.startMode);

        // AL goes in as 00h and BX as 1234h, so an adapter without this function is recognised by
        // both coming back unchanged.
        const Regs combination = call(card, 0x1A00, 0x1234);
        EXPECT_EQ(combination.al() == 0x1A, c.displayCombination);
        if (c.displayCombination) {
            EXPECT_EQ(combination.bl(), c.activeDisplay);
        } else {
            EXPECT_EQ(combination.bx, 0x1234);  // untouched
        }

        // CX goes in as FFFFh, a value the function's answer does not have. BL carries the
        // subfunction 10h and still holds it when the call is not answered.
        const Regs info = call(card, 0x1200, 0x0010, 0xFFFF);
        EXPECT_EQ(info.cx != 0xFFFF, c.egaInformation);
        if (c.egaInformation) {
            EXPECT_EQ(info.bl(), 3);            // 256 KB
            EXPECT_EQ(info.cl() & 0x0F, 0x09);  // high-resolution switch setting
            EXPECT_EQ(info.bh(), 0);            // a colour mode is in force
        } else {
            EXPECT_EQ(info.bl(), 0x10);
        }

        const std::string rom = romText(card, 0x40, 32);
        // The position counts from offset 40h, so the character after the parenthesis is at 41h
        // plus that position. Every personality's ROM needs a "(" in these 32 bytes, or the test
        // stops here.
        const auto paren = rom.find('(');
        ASSERT_NE(paren, std::string::npos);
        EXPECT_EQ(
            romText(card, static_cast<std::uint16_t>(0x41 + paren), 17) == "C)   OLIVETTI 198",
            c.olivettiRom);

        // Offset 1B58h is 7000, beyond a 4 KB page at B000h. Two different bytes are written and
        // both must read back, so a location that returns one fixed value cannot pass.
        card.write(0xB000, 0x1B58, 0x55);
        card.write(0xB000, 0x1B59, 0x68);
        EXPECT_EQ(card.read(0xB000, 0x1B58) == 0x55 && card.read(0xB000, 0x1B59) == 0x68,
                  c.memoryAtB000Beyond4K);
    }
}

// BL holds the active display and BH the other one. The pair written replaces the 08h a new VGA
// reports.
TEST(VideoBios, DisplayCombinationCanBeSetAndReadBack) {
    VideoCard card(Adapter::Vga);
    EXPECT_EQ(call(card, 0x1A01, 0x0207).al(), 0x1A);
    const Regs read = call(card, 0x1A00);
    EXPECT_EQ(read.bl(), 0x07);
    EXPECT_EQ(read.bh(), 0x02);
}

TEST(VideoBios, SetModeTakesOnlyTheModesTheCardHasAndLeavesTheModeOtherwise) {
    struct Case {
        Adapter adapter;
        std::uint16_t ax;
        std::uint16_t bx;
        std::uint8_t modeAfter;  // get-mode result; 03h or 07h means refused
    };
    const std::array<Case, 18> cases{{
        {Adapter::Vga, 0x0012, 0, 0x12},
        {Adapter::Vga, 0x0059, 0, 0x59},
        {Adapter::Vga, 0x0040, 0, 0x40},
        {Adapter::Vga, 0x0070, 2, 0x70},     // Everex 800 × 600
        {Adapter::Vga, 0x0070, 5, 0x03},     // an Everex sub-mode it has not
        {Adapter::Vga, 0x6F05, 0x61, 0x61},  // Video 7 extended mode
        {Adapter::Vga, 0x0043, 0, 0x03},
        {Adapter::Vga, 0x0088, 0, 0x03},  // mode 08h, memory kept: no such mode
        {Adapter::Ega, 0x0010, 0, 0x10},
        {Adapter::Ega, 0x0012, 0, 0x03},
        {Adapter::Ega, 0x0053, 0, 0x03},
        {Adapter::Ega, 0x6F05, 0x60, 0x03},
        {Adapter::Cga, 0x0006, 0, 0x06},
        {Adapter::Cga, 0x0010, 0, 0x03},
        {Adapter::Cga, 0x0040, 0, 0x03},
        {Adapter::Att, 0x0040, 0, 0x40},
        {Adapter::Hercules, 0x0006, 0, 0x07},
        {Adapter::Genius, 0x0008, 0, 0x07},
    }};
    for (const Case& c : cases) {
        VideoCard card(c.adapter);
        // The registers returned are ignored: a refused mode shows only in the mode staying what
        // it was on the new card. For the Video 7 call AX is the function and BL the mode; for
        // Everex mode 70h BL picks the sub-mode.
        call(card, c.ax, c.bx);
        EXPECT_EQ(currentMode(card), c.modeAfter)
            << adapterName(c.adapter) << " AX=" << std::hex << c.ax << " BX=" << c.bx;
    }
}

// Modes 12h and 10h both put planar memory at A000h, so a byte written in one can be looked for in
// the other. Mode 10h goes in as 90h and keeps the 77h; the last mode set has bit 7 clear and
// wipes it.
TEST(VideoBios, SetModeClearsDisplayMemoryUnlessBitSevenAsksToKeepIt) {
    VideoCard card(Adapter::Vga);
    call(card, 0x0012);
    card.write(0xA000, 0x0100, 0x77);
    call(card, 0x0090);  // mode 10h, memory kept
    EXPECT_EQ(card.read(0xA000, 0x0100), 0x77);
    EXPECT_EQ(currentMode(card), 0x90);
    call(card, 0x0012);
    EXPECT_EQ(card.read(0xA000, 0x0100), 0x00);
}

}  // namespace
}  // namespace talven::platform
