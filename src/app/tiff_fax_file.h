#pragma once
// TIFF files of fax code, written on the host side of the page for the converter: a little-
// endian TIFF with one strip of two-dimensional fax code, Group 4 (compression 4, ITU-T T.6)
// or two-dimensional Group 3 (compression 3 with T4Options 5: two-dimensional rows, a
// one-dimensional row every fourth, EOLs ending on byte boundaries), WhiteIsZero, as scanners
// and document archives store bilevel pages. The directory follows the strip.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/host_picture.h"

namespace talven::app {

enum class TiffFaxKind : std::uint8_t { Group4, Group3TwoDimensional };

// Creates `path` for a picture of `width` pels by `height` rows; nothing, with hostError() in
// `error`, when that fails.
std::unique_ptr<HostPictureWriter> createTiffFax(const std::filesystem::path& path, int width,
                                                 int height, TiffFaxKind kind, std::string& error);

}  // namespace talven::app
