#pragma once
// PNG files, every use of libpng in one place. The PNG format is the W3C's Portable Network
// Graphics recommendation (ISO/IEC 15948).
//
// Rendered screens: screenshots of the headless front-end and the golden pictures of the tests
// are written as 8-bit RGB; the frame reader accepts any PNG and converts it to 8-bit RGB
// (libpng's simplified interface does the conversion).
//
// Pictures on the page: any PNG is read (1, 2, 4, 8 or 16 bits, grey, colour or palette, with
// or without alpha, interlaced or not), converted to grey with the alpha dropped; light pels
// (half the scale and up) become set page bits. Pictures are written as 1-bit grey, 1 for a
// set page bit (white), not interlaced.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_picture.h"
#include "platform/video_card.h"

namespace talven::app {

// Writes `frame` as an 8-bit RGB PNG; false with a reason in `error` when it cannot.
bool writePng(const std::filesystem::path& path, const platform::RenderedFrame& frame,
              std::string& error);

// Reads a PNG into a frame of 0x00RRGGBB pels (display aspect left at its default); nothing
// when the file is missing or not a PNG libpng can read.
std::optional<platform::RenderedFrame> readPng(const std::filesystem::path& path);

// A reader of page rows over the file's bytes; nothing, with the reason in `error`, when they
// do not start a PNG libpng can read.
std::unique_ptr<HostPictureReader> openPng(std::vector<std::uint8_t> bytes, std::string& error);

// Writes a palette PNG of `width` × `height` pels, one colour number a byte in `numbers` (row
// after row), with `colours` (at most 256) as its palette; libpng takes the smallest bit depth
// the palette allows. False with a reason in `error` when it cannot.
bool writeIndexedPng(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& numbers,
                     const std::vector<std::array<std::uint8_t, 3>>& colours, std::string& error);

// Creates `path` and writes the start of a 1-bit grey PNG for `width` pels by `height` rows;
// nothing, with the reason in `error`, when that fails.
std::unique_ptr<HostPictureWriter> createPng(const std::filesystem::path& path, int width,
                                             int height, std::string& error);

}  // namespace talven::app
