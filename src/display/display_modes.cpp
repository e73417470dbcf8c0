/*
 * Probes for display adapters and puts the screen into a graphics mode, keeping the system's
 * DisplayState in step with the hardware. A set-up that has a check runs it before changing that
 * state, so a false return leaves the earlier geometry in force. After that the geometry is
 * recorded, the BIOS sets the mode, and the scroll limits are computed once the planes in use are
 * settled. The probes also serve the adapter detection, which calls them on their own.
 */
#include "display/display_modes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "display/scroll_limits.h"

namespace talven {

namespace {

bool passes(System& system, Check check) {
    switch (check) {
        case Check::None:
            return true;
        case Check::Vga:
            return vgaPresent(system);
        case Check::Ega:
            return egaPresent(system);
        case Check::Olivetti:
            return olivettiRom(system);
    }
    return false;
}

// Puts both plane counts back to 1, so nothing carries over from an earlier colour mode; a set-up
// for a mode with more planes raises them afterwards.
void setGeometry(DisplayState& d, std::uint8_t code, std::uint16_t segment, std::uint16_t lineBytes,
                 std::uint16_t bankLines, std::uint16_t banks) {
    d.modeCode = code;
    d.screenSegment = segment;
    d.lineBytes = lineBytes;
    d.bankLines = bankLines;
    d.banks = banks;
    d.planeLimit = 1;
    d.planesInUse = 1;
    d.geometrySet = true;
}

void setUpAmdekMode(System& system, std::uint8_t code, std::uint16_t lineBytes) {
    // The one code is the adapter's control value, the recorded mode and AX for the BIOS. Being a
    // byte it leaves AH zero, which selects the set-mode function.
    amdekControl(system.machine, code);
    setGeometry(system.display, code, 0xA000, lineBytes, 400, 1);
    videoCall(system, code);
    system.display.planesInUse = 1;
    computeScrollLimits(system);
}

}  // namespace

platform::Regs videoCall(System& system, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx) {
    platform::Regs regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    system.machine.video().int10(regs);
    return regs;
}

bool vgaPresent(System& system) {
    // A BIOS that has function 1Ah confirms it by returning 1Ah in AL.
    return videoCall(system, 0x1A00).al() == 0x1A;
}

bool egaPresent(System& system) {
    // CX goes in as FFFFh, and an EGA BIOS overwrites it with its feature bits and switch
    // settings. A BIOS without the function leaves it alone, so an unchanged CX means no EGA.
    return videoCall(system, 0x1200, 0x0010, 0xFFFF).cx != 0xFFFF;
}

bool olivettiRom(System& system) {
    // The maker's copyright in the ROM of the Olivetti-built machines (AT&T 6300 and others).
    constexpr std::string_view kText = "C)   OLIVETTI 198";
    constexpr std::uint16_t kSegment = 0xFC00;
    constexpr std::uint16_t kOffset = 0x0040;
    const platform::VideoCard& video = system.machine.video();
    for (std::uint16_t i = 0; i < 32; ++i) {
        // The first opening bracket within 32 bytes decides: the text must follow it at once, and
        // a mismatch ends the search. The text stops after "198", so the last digit of the year
        // does not matter.
        if (video.readRom(kSegment, static_cast<std::uint16_t>(kOffset + i)) != '(') continue;
        for (std::size_t k = 0; k < kText.size(); ++k) {
            if (video.readRom(kSegment, static_cast<std::uint16_t>(kOffset + i + 1 + k)) !=
                static_cast<std::uint8_t>(kText[k])) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool herculesMemory(System& system) {
    // A text-only monochrome adapter has 4 KB; a Hercules card answers at 1B58h too.
    constexpr std::uint16_t kSegment = 0xB000;
    constexpr std::uint16_t kOffset = 0x1B58;
    platform::VideoCard& video = system.machine.video();
    auto readWord = [&video] {
        return static_cast<std::uint16_t>(video.read(kSegment, kOffset) |
                                          (video.read(kSegment, kOffset + 1) << 8));
    };
    auto writeWord = [&video](std::uint16_t value) {
        video.write(kSegment, kOffset, static_cast<std::uint8_t>(value & 0xFF));
        video.write(kSegment, kOffset + 1, static_cast<std::uint8_t>(value >> 8));
    };
    // The probe overwrites display memory, so the word found there is put back before the result
    // is returned. Two different patterns are needed because an address with no memory behind it
    // might happen to read as one of them, but not as both.
    const std::uint16_t saved = readWord();
    writeWord(0x0055);
    const bool first = (readWord() ^ 0x0055) == 0;
    writeWord(0x686F);
    const bool second = readWord() == 0x686F;
    writeWord(saved);
    return first && second;
}

bool setDisplayMode(System& system, const DisplayMode& mode, Check check) {
    if (!passes(system, check)) return false;
    DisplayState& d = system.display;
    // The line length comes from the width at eight pels a byte: 640 pels make 80 bytes.
    setGeometry(d, static_cast<std::uint8_t>(mode.setModeAX & 0xFF), mode.segment,
                static_cast<std::uint16_t>(mode.widthPels / 8), mode.bankLines, mode.banks);
    d.planeLimit = static_cast<std::uint8_t>(mode.planeLimit);
    videoCall(system, mode.setModeAX, mode.setModeBX);
    // Single-plane modes keep the palette the BIOS gave them. In the others, four planes are used
    // only when the setting is exactly 4; with any other value just one stays in use.
    if (mode.planeLimit != 1) {
        system.machine.video().setAllPaletteRegisters(kDefaultPalette);
        if (system.settings.colourPlanes() == 4) d.planesInUse = 4;
    }
    computeScrollLimits(system);
    // So that the next F3 or F4 applies the colour chosen before the mode change again.
    d.borderColour = static_cast<std::uint8_t>(d.borderColour - 1);
    // The cast makes 0 wrap to 255, so the stored value differs from the old one in that case too.
    d.cgaPalette = static_cast<std::uint8_t>(d.cgaPalette - 1);
    return true;
}

bool setUpHercules(System& system) {
    if (!herculesMemory(system)) return false;
    // 90 bytes are 720 pels, and 87 lines in each of 4 banks make the 348 screen lines.
    setGeometry(system.display, kHerculesCode, 0xB000, 90, 87, 4);
    videoCall(system, kHerculesCode);
    platform::Machine& m = system.machine;
    // The card ignores the graphics bit of 3B8h until 3BFh allows it, so this write has to come
    // first.
    m.out(0x3BF, 3);  // allow graphics and the second page
    m.out(0x3B8, 2);  // graphics, display off
    // The 6845 for 720 × 348: 45 character clocks of 16 pels, 87 rows of 4 scan lines.
    constexpr std::array<std::uint8_t, 12> kCrtc = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                    0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    for (std::size_t i = 0; i < kCrtc.size(); ++i) {
        // 3B4h selects a 6845 register and 3B5h takes its value, so the two writes must stay
        // paired and in this order.
        m.out(0x3B4, static_cast<std::uint8_t>(i));
        m.out(0x3B5, kCrtc[i]);
    }
    // Clears the first graphics page, 4 banks of 8 KB, while the display is still off; otherwise
    // leftover memory would show as soon as it is turned on.
    const std::vector<std::uint8_t> zeros(32768, 0);
    m.video().writeBlock(0xB000, 0, zeros);
    m.out(0x3B8, 0x0A);  // graphics, display on
    system.display.planesInUse = 1;
    computeScrollLimits(system);
    return true;
}

// Has no check of its own and reports nothing, so setUpFromCode counts it as successful whenever
// its code is chosen.
void setUpGenius(System& system) {
    setGeometry(system.display, kGeniusCode, 0xA000, 91, 512, 1);
    videoCall(system, kGeniusCode);
    system.machine.out(0x3B0, 1);
    system.machine.out(0x3B8, 0);
    system.machine.out(0x3D8, 8);
    system.display.planesInUse = 1;
    computeScrollLimits(system);
}

void setUpAmdek(System& system) {
    setUpAmdekMode(system, kAmdekCode, 80);
}

void setUpAmdekTwoField(System& system) {
    // Twice the line length of the set-up above, with the same segment and 400 lines in one bank.
    setUpAmdekMode(system, kAmdekTwoFieldCode, 160);
}

}  // namespace talven
