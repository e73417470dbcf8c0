#pragma once
// talven-convert's read of fax-coded TIFF pictures of several strips: every strip is coded on
// its own (a two-dimensional or Group 4 strip starts from a white reference row, at a byte
// boundary), so worker threads decode strips side by side from the file's bytes on the host,
// and the system thread places their rows in order through the same RowPlacer as
// tiffReadBody. The page, the window the read leaves and so the warnings are what the
// workbench's reader gives; a file this path does not take is left to that reader.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace talven {
struct System;
}

namespace talven::app {

// Reads the picture of the open TIFF file `file` (the registry's TIFF reader has taken its
// header, the transfer window is set) with `threads` worker threads; nothing chooses every core
// up to a few, and none for a small picture, where starting threads costs more than it gives.
// Returns the workers that read it; 0, with nothing placed, when there are none or the file is
// not one for this path (not fax code, one strip, a strip whose count is not known or that
// reaches past the file's end, strips too large for small buffers): the caller then reads it
// with readFileBody as always. Always 0 under emscripten, which has no threads here.
unsigned readFaxStripsInParallel(System& system, const std::filesystem::path& file,
                                 std::optional<unsigned> threads);

}  // namespace talven::app
