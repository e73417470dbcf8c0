#pragma once
// PBM, the netpbm bitmap: "P1" (the pels as the digits 0 and 1) or "P4" (rows of bits, most
// significant first, each row padded to a whole byte), after a header of the width and the
// height in decimal; "#" starts a comment that runs to the end of its line. The netpbm
// documentation (pbm(5)) describes it. 1 is black, the opposite of the page. P1 and P4 are
// read; P4 is written.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/host_file.h"
#include "app/host_picture.h"

namespace talven::app {

// A reader over the file's bytes; nothing, with the reason in `error`, when the header is not
// one of a PBM picture.
std::unique_ptr<HostPictureReader> openPbm(std::vector<std::uint8_t> bytes, std::string& error);
// The same over an open file, read as the rows are taken (a page of PBM never stands whole in
// memory beside the page); nothing, with the reason in `error`, when its header is not one of
// a PBM picture.
std::unique_ptr<HostPictureReader> openPbm(HostFile file, std::string& error);

// Creates `path` and writes a P4 header for `width` pels by `height` rows; nothing, with
// hostError() in `error`, when that fails.
std::unique_ptr<HostPictureWriter> createPbm(const std::filesystem::path& path, int width,
                                             int height, std::string& error);

}  // namespace talven::app
