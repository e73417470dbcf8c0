/*
 * Reduces grey samples to packed one-bit pels, one line per call. A density becomes a signed shift
 * that moves either the fixed threshold or every dither level. No state is kept between calls; the
 * caller's line index alone picks the matrix row.
 */
#include "platform/scan_shaping.h"

#include <algorithm>
#include <array>

namespace talven::platform {

namespace {

constexpr int kStandardThreshold = 128;
constexpr int kDensityShift = 32;

// The classic 4 × 4 ordered-dither matrix; entry b gives the threshold 16 × b + 8.
constexpr std::array<std::array<int, 4>, 4> kBayer = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

int densityShift(ScanDensity density) {
    switch (density) {
        case ScanDensity::Dark:
            return -kDensityShift;
        case ScanDensity::Light:
            return kDensityShift;
        case ScanDensity::Standard:
            break;
    }
    return 0;
}

}  // namespace

int scanThreshold(ScanDensity density) {
    return kStandardThreshold + densityShift(density);
}

void binariseLine(const ScanParameters& parameters, std::span<const std::uint8_t> samples,
                  int samplesPerPel, int lineIndex, std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), std::uint8_t{0xFF});
    if (samplesPerPel <= 0) return;
    const auto per = static_cast<std::size_t>(samplesPerPel);
    // Whichever runs out first sets the count: 25 samples at 4 per pel give 6 pels, and the odd
    // sample is dropped.
    const std::size_t pels = std::min(samples.size() / per, out.size() * 8);
    const ScanMethod method = parameters.method();
    const int threshold = scanThreshold(parameters.density());
    const int shift = densityShift(parameters.density());
    const auto& ditherRow = kBayer[static_cast<std::size_t>(lineIndex & 3)];
    for (std::size_t i = 0; i < pels; ++i) {
        const std::span<const std::uint8_t> pel = samples.subspan(i * per, per);
        bool white = false;
        if (method == ScanMethod::Or) {
            white = std::all_of(pel.begin(), pel.end(),
                                [threshold](std::uint8_t s) { return s >= threshold; });
        } else {
            int sum = 0;
            for (const std::uint8_t s : pel) sum += s;
            const int level =
                method == ScanMethod::Dither ? 16 * ditherRow[i & 3] + 8 + shift : threshold;
            // Scaling the level saves a division: samples 100 and 160 at threshold 128 give 260
            // against 256, so white, while the Or branch makes the same pair black.
            white = sum >= level * samplesPerPel;
        }
        // Bits are only cleared here, so the fill with 0xFF must come first; pel 10 clears 0x20 in
        // byte 1.
        if (!white) out[i / 8] = static_cast<std::uint8_t>(out[i / 8] & ~(0x80u >> (i % 8)));
    }
}

}  // namespace talven::platform
