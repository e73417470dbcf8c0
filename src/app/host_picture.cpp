/*
 * Checks a picture's size against the page limits, which are inclusive: 8192 pels wide still
 * passes, 8193 gives the reason text.
 */
#include "app/host_picture.h"

namespace talven::app {

std::optional<std::string> pictureSizeFault(std::uint64_t width, std::uint64_t height) {
    if (width <= kMostPicturePels && height <= kMostPictureRows) return std::nullopt;
    return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
           "); a page holds at most " + std::to_string(kMostPicturePels) + " pels by " +
           std::to_string(kMostPictureRows) + " rows";
}

}  // namespace talven::app
