/*
 * Flips pels straight in display memory, leaving the page itself untouched. Runs and single pels
 * are reduced to byte masks for flipByte, which alone checks the screen bounds and touches memory.
 * On planar modes the controller stays in XOR mode for the object's whole life, so other drawing
 * has to wait until it is destroyed.
 */
#include "draw/screen_marks.h"

#include <algorithm>

#include "core/system.h"

namespace talven {

ScreenXor::ScreenXor(System& system) : system_(system) {
    const DisplayState& d = system.display;
    active_ = d.geometrySet;
    planar_ = d.planeLimit == 4;
    if (active_ && planar_) {
        platform::Machine& m = system.machine;
        m.outWord(0x3CE, 0x1803);  // function select: XOR with the latches
        m.outWord(0x3CE, 0xFF08);  // bit mask: every bit from the processor
        m.outWord(0x3C4, 0x0F02);  // map mask: all planes
    }
}

ScreenXor::~ScreenXor() {
    if (active_ && planar_) system_.machine.outWord(0x3CE, 0x0003);
}

void ScreenXor::flipByte(int line, int column, std::uint8_t bits) {
    const DisplayState& d = system_.display;
    if (!active_ || bits == 0) return;
    if (line < 0 || line >= d.screenLines() || column < 0 || column >= d.lineBytes) return;
    const ScreenAddress at = d.lineAddress(line);
    const auto offset = static_cast<std::uint16_t>(at.offset + column);
    platform::VideoCard& video = system_.machine.video();
    // Needed on planar modes too, though the value goes unused: without this read the write would
    // combine with stale latches.
    const std::uint8_t old = video.read(at.segment, offset);  // on the planar modes: the latches
    video.write(at.segment, offset, planar_ ? bits : static_cast<std::uint8_t>(old ^ bits));
}

void ScreenXor::flipPel(int x, int line) {
    // Division rounds toward zero, so x = −3 would otherwise land in column 0.
    if (x < 0) return;
    flipByte(line, x / 8, static_cast<std::uint8_t>(0x80 >> (x % 8)));
}

void ScreenXor::flipRun(int x0, int x1, int line) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, system_.display.lineBytes * 8);
    while (x0 < x1) {
        const int column = x0 / 8;
        const int end = std::min(x1, column * 8 + 8);
        const int width = end - x0;
        // Pels 3 to 5 give width 3: 0xE0 shifted right by 3 is 0x1C.
        const auto bits = static_cast<std::uint8_t>((0xFF00 >> width & 0xFF) >> (x0 % 8));
        flipByte(line, column, bits);
        x0 = end;
    }
}

}  // namespace talven
