#pragma once
// PNG files of rendered screens: screenshots of the headless front-end and the golden pictures
// of the tests. Pictures are written as 8-bit RGB; the reader accepts any PNG and converts it
// to 8-bit RGB (libpng's simplified interface does the conversion).

#include <filesystem>
#include <optional>
#include <string>

#include "platform/video_card.h"

namespace talven::app {

// Writes `frame` as an 8-bit RGB PNG; false with a reason in `error` when it cannot.
bool writePng(const std::filesystem::path& path, const platform::RenderedFrame& frame,
              std::string& error);

// Reads a PNG into a frame of 0x00RRGGBB pels (display aspect left at its default); nothing
// when the file is missing or not a PNG libpng can read.
std::optional<platform::RenderedFrame> readPng(const std::filesystem::path& path);

}  // namespace talven::app
