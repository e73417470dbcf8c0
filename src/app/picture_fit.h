#pragma once
// Where the virtual PC's picture goes in the window: as large as fits, with the shape of the
// monitor it was made for (letterboxed), at a whole number of window pixels per pel in each
// direction when that keeps the shape and fills the window nearly as well.

namespace talven::app {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureRect&) const = default;
};

// A picture of `frameWidth` x `frameHeight` pels shown with width / height `displayAspect`,
// in an output of `outputWidth` x `outputHeight` pixels. Empty when either size is empty.
PictureRect fitPicture(int frameWidth, int frameHeight, double displayAspect, int outputWidth,
                       int outputHeight);

}  // namespace talven::app
