// PNG files in the browser build, which has no libpng: every call fails with one reason, so
// that the converter and the page say it plainly instead of writing a broken file.

#include "app/png_file.h"

namespace talven::app {

namespace {
constexpr char kNoPng[] = "PNG files are not in the browser build";
}

bool writePng(const std::filesystem::path& /*path*/, const platform::RenderedFrame& /*frame*/,
              std::string& error) {
    error = kNoPng;
    return false;
}

std::optional<platform::RenderedFrame> readPng(const std::filesystem::path& /*path*/) {
    return std::nullopt;
}

std::unique_ptr<HostPictureReader> openPng(std::vector<std::uint8_t> /*bytes*/,
                                           std::string& error) {
    error = kNoPng;
    return nullptr;
}

bool writeIndexedPng(const std::filesystem::path& /*path*/, int /*width*/, int /*height*/,
                     const std::vector<std::uint8_t>& /*numbers*/,
                     const std::vector<std::array<std::uint8_t, 3>>& /*colours*/,
                     std::string& error) {
    error = kNoPng;
    return false;
}

std::unique_ptr<HostPictureWriter> createPng(const std::filesystem::path& /*path*/, int /*width*/,
                                             int /*height*/, std::string& error) {
    error = kNoPng;
    return nullptr;
}

}  // namespace talven::app
