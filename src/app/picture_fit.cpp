#include "app/picture_fit.h"

#include <cmath>

namespace talven::app {

namespace {

// Whole-number scales may bend the shape by this much (an error nobody sees on a monitor).
constexpr double kAspectTolerance = 0.01;
// ... and must cover at least this share of the area the exact fit would.
constexpr double kMinimumAreaShare = 0.75;

}  // namespace

PictureRect fitPicture(int frameWidth, int frameHeight, double displayAspect, int outputWidth,
                       int outputHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return {};
    const double aspect =
        displayAspect > 0.0 ? displayAspect : static_cast<double>(frameWidth) / frameHeight;

    // The largest rectangle of the right shape.
    int width = outputWidth;
    int height = outputHeight;
    if (static_cast<double>(outputWidth) / outputHeight > aspect) {
        width = static_cast<int>(std::lround(outputHeight * aspect));
    } else {
        height = static_cast<int>(std::lround(outputWidth / aspect));
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;

    // The best pair of whole scales: for each horizontal scale the vertical one that gives the
    // shape most nearly; a larger horizontal scale always needs a vertical one at least as large.
    const double exactArea = static_cast<double>(width) * height;
    double bestArea = 0.0;
    for (int sx = 1; sx * frameWidth <= outputWidth; ++sx) {
        const auto sy = static_cast<int>(std::lround(sx * frameWidth / (aspect * frameHeight)));
        if (sy < 1) continue;
        if (sy * frameHeight > outputHeight) break;
        const double shape = static_cast<double>(sx * frameWidth) / (sy * frameHeight);
        if (std::abs(shape / aspect - 1.0) > kAspectTolerance) continue;
        const double area = static_cast<double>(sx * frameWidth) * (sy * frameHeight);
        if (area >= kMinimumAreaShare * exactArea && area > bestArea) {
            bestArea = area;
            width = sx * frameWidth;
            height = sy * frameHeight;
        }
    }
    return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

}  // namespace talven::app
