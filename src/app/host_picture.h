#pragma once
// Pictures read and written on the host side of the page, row by row in the page's sense: a set
// bit is a white pel, most significant bit first, each row a whole number of bytes with its pad
// pels clear. PBM (pbm_file.h) and PNG (png_file.h) give readers and writers of this shape to
// the converter, --load and --dump-page.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/page_store.h"

namespace talven::app {

// The largest picture a page holds: rows of 1024 bytes, the widest the settings allow, and the
// most rows a page has. A header that claims more is refused before anything is sized from it.
inline constexpr std::uint64_t kMostPicturePels = std::uint64_t{8} * 1024;
inline constexpr std::uint64_t kMostPictureRows = kMaxPageRows;

// Nothing when a picture `width` pels by `height` rows fits a page; else the one-line reason.
std::optional<std::string> pictureSizeFault(std::uint64_t width, std::uint64_t height);

class HostPictureReader {
public:
    virtual ~HostPictureReader() = default;

    int width() const { return width_; }  // pels
    int height() const { return height_; }

    // The next row, cut to `out` or padded with clear bytes. False when there is none: error()
    // then gives the reason, or nothing when the file's data merely ended early.
    virtual bool row(std::span<std::uint8_t> out) = 0;
    const std::string& error() const { return error_; }

protected:
    int width_ = 0;
    int height_ = 0;
    std::string error_;
};

class HostPictureWriter {
public:
    virtual ~HostPictureWriter() = default;

    // Rows in the page's sense, `stride` bytes apart (at least the (width + 7) / 8 bytes a row
    // of the picture takes); they may be changed in place.
    virtual bool writeRows(std::span<std::uint8_t> rows, std::size_t stride) = 0;
    // Writes what is left and closes the file.
    virtual bool finish() = 0;
    // Why writing failed (the host's or the library's text, without the file's name).
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

}  // namespace talven::app
