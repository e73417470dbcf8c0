/*
 * Converts between frames of one 32-bit word per pel and packed rows of three bytes per pel, which
 * libpng's simplified interface encodes and decodes. Both directions hold their png_image in a
 * PngImage, so early returns release it too. The reader depends on its order of calls: beginning
 * the read gives the size, the format then fixes the buffer length, and only then can the read
 * finish.
 */
#include "app/png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace talven::app {

namespace {

constexpr int kChannels = 3;

// Frees what libpng holds for an image however the read or write ends.
class PngImage {
public:
    PngImage() {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image& get() { return image_; }

private:
    png_image image_;
};

}  // namespace

bool writePng(const std::filesystem::path& path, const platform::RenderedFrame& frame,
              std::string& error) {
    // The buffer's length follows the pixel count, but libpng reads by width and height, so a
    // mismatch could take it past the end.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() !=
            static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
        error = "the frame has no picture or its pixels do not match its size";
        return false;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.pixels.size() * kChannels);
    for (const std::uint32_t pel : frame.pixels) {
        // A pel of 0x00123456 goes out as 12h, 34h, 56h; the top byte is dropped.
        rgb.push_back(static_cast<std::uint8_t>(pel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pel));
    }
    PngImage image;
    png_image& png = image.get();
    png.width = static_cast<png_uint_32>(frame.width);
    png.height = static_cast<png_uint_32>(frame.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        error = path.string() + ": " + png.message;
        return false;
    }
    return true;
}

std::optional<platform::RenderedFrame> readPng(const std::filesystem::path& path) {
    PngImage image;
    png_image& png = image.get();
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    // With no background given, libpng blends transparent pels onto what the buffer holds; the
    // vector starts zeroed, so they come out over black.
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) return std::nullopt;

    platform::RenderedFrame frame;
    frame.width = static_cast<int>(png.width);
    frame.height = static_cast<int>(png.height);
    frame.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        // Rows have no padding, so pel 2 starts at byte 6.
        const std::uint8_t* p = &rgb[i * kChannels];
        frame.pixels[i] =
            static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
    return frame;
}

}  // namespace talven::app
