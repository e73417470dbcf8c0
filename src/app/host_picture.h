#pragma once
// Pictures read and written on the host side of the page, row by row in the page's sense: a set
// bit is a white pel, most significant bit first, each row a whole number of bytes with its pad
// pels clear. PBM (pbm_file.h) and PNG (png_file.h) give readers and writers of this shape to
// the converter, --load and --dump-page.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace talven::app {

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
