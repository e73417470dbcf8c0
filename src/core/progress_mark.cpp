/*
 * Generates the hourglass pictures in code the first time one is drawn, then copies the current
 * one to the display line by line. The images are shared and constant, while the phase lives in
 * the System, so two systems animate independently. Both entry points change the phase first and
 * then draw; it moves on even when the display cannot take the mark.
 */
#include "core/progress_mark.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/system.h"

namespace talven {

namespace {

constexpr int kWidthBytes = 6;
constexpr int kLines = 40;
constexpr int kPhases = 6;
constexpr int kByteColumn = 26;
constexpr int kFirstLine = 64;

using Image = std::array<std::uint8_t, std::size_t{kWidthBytes} * kLines>;

void setPel(Image& image, int x, int y) {
    if (x < 0 || x >= kWidthBytes * 8 || y < 0 || y >= kLines) return;
    image[static_cast<std::size_t>(y) * kWidthBytes + static_cast<std::size_t>(x / 8)] |=
        static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// An hourglass whose sand runs from the upper bulb into the lower one as the phase advances:
// two bars, the glass outline narrowing to a neck at line 20, the sand levels and, while it
// runs, a thin stream through the neck.
Image makePhase(int phase) {
    Image image{};
    constexpr int kCentre = 24;
    constexpr int kNeck = 20;
    for (int x = 2; x < 46; ++x) {
        for (int y : {0, 1, 2, 37, 38, 39}) setPel(image, x, y);
    }
    // The sand heights trade 16 lines between the bulbs in whole-number steps. Phase 2 gives 3 ×
    // 16 / 5 = 9 lines above, filling 11 to 19, and 2 × 16 / 5 = 6 below, filling 31 to 36.
    const int topSand = (kPhases - 1 - phase) * 16 / (kPhases - 1);
    const int bottomSand = phase * 16 / (kPhases - 1);
    for (int y = 3; y <= 36; ++y) {
        const int halfWidth = 2 + 18 * std::abs(y - kNeck) / 17;
        setPel(image, kCentre - halfWidth - 1, y);
        setPel(image, kCentre + halfWidth, y);
        const bool upper = y < kNeck;
        const bool sand = upper ? (y >= kNeck - topSand) : (y > 36 - bottomSand);
        if (sand) {
            // The bounds leave one clear pel between the sand and the glass on either side.
            for (int x = kCentre - halfWidth + 1; x < kCentre + halfWidth - 1; ++x)
                setPel(image, x, y);
        } else if (phase > 0 && phase < kPhases - 1 && !upper) {
            setPel(image, kCentre, y);
        }
    }
    return image;
}

const std::array<Image, kPhases>& phases() {
    static const std::array<Image, kPhases> images = [] {
        std::array<Image, kPhases> all{};
        for (int p = 0; p < kPhases; ++p) all[static_cast<std::size_t>(p)] = makePhase(p);
        return all;
    }();
    return images;
}

int& phaseOf(System& system) {
    return system.start.progressPhase;
}

void draw(System& system) {
    const DisplayState& d = system.display;
    // Without a geometry there is no address to write to, and a line under 32 bytes would let the
    // mark spill into the next one.
    if (!d.geometrySet || d.lineBytes < kByteColumn + kWidthBytes) return;
    const Image& image = phases()[static_cast<std::size_t>(phaseOf(system))];
    for (int line = 0; line < kLines; ++line) {
        const int y = kFirstLine + line;
        if (y >= d.screenLines()) break;
        // The address is asked for line by line, since in banked modes neighbouring lines are not
        // adjacent in memory.
        const ScreenAddress at = d.lineAddress(y);
        system.machine.video().writeBlock(
            at.segment, static_cast<std::uint16_t>(at.offset + kByteColumn),
            std::span<const std::uint8_t>(&image[static_cast<std::size_t>(line) * kWidthBytes],
                                          kWidthBytes));
    }
}

}  // namespace

void progressTick(System& system) {
    phaseOf(system) = (phaseOf(system) + 1) % kPhases;
    draw(system);
}

void progressReset(System& system) {
    phaseOf(system) = 0;
    draw(system);
}

}  // namespace talven
