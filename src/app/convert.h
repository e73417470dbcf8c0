#pragma once
// talven-convert: batch conversion between the picture formats of the format registry, PBM
// and PNG, with no window. The picture goes through the same page store, placeBytes, fetchRows
// and codec handlers as READ and SAVE, on a virtual PC of its own with the page memory
// start-up would give it; PBM and PNG are read and written on the host side of the page.
// convert_arguments.h reads the command line into ConvertOptions.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talven {
struct System;
}

namespace talven::app {

// The page widths in pels: rows of 128, 256, 512 or 1024 bytes.
inline constexpr int kPageWidths[] = {1024, 2048, 4096, 8192};

// --print: instead of a picture file, the printer stream one GO sends with the whole picture as
// the range, for `printerModel` `model`. The page below the picture and right of its last pel
// is paper: it prints no dots.
struct PrintRequest {
    std::uint16_t model = 0;
    std::uint8_t density = 0;  // `printDensity`: DENSITY 1 … 6 as 0 … 5
    bool twoStrikes = false;
    bool negative = true;  // NEGATE, the workbench's default: the picture's black pels print
};

struct ConvertOptions {
    std::filesystem::path input;
    std::filesystem::path output;
    std::optional<std::string> from;  // a format-list label, "PBM", "PNG" or an extension
    std::optional<std::string> to;
    std::optional<int> widthPels;  // the page width: 1024, 2048, 4096 or 8192
    // The page of a file of several pages (DCX) that is read, where the workbench asks for it.
    int page = 1;
    // The EMS driver of a tnems the converter runs under (tnemsDriverAddress()); nothing for
    // the built-in driver.
    std::optional<std::string> tnemsAddress;
    std::optional<PrintRequest> print;
    // A MacPaint file that does not look like one is refused instead of read with a warning.
    bool strict = false;
    // A picture of several colour planes is taken by its colours: written to PNG in them, to
    // every other format by their lightness. Off, the planes stand on the page as READ places
    // them (--load).
    bool byColours = true;
    // --letter: the character code an HP LETTER stands for, the answer to the question SAVE
    // asks. Writing HP LETTER without it fails.
    std::optional<std::uint8_t> letter;
    // Worker threads that decode the strips of a fax-coded TIFF side by side; 0 reads strip
    // after strip on the system thread as the workbench does, nothing lets the converter choose.
    std::optional<unsigned> stripThreads;
};

// The input or output "-": standard input or standard output.
inline constexpr char kStandardStream[] = "-";

// How a conversion ended: the error, or nothing; and whether the picture written is less than
// the input held (its data ended early, or the page or the output format cut it), which the
// warnings say.
struct ConvertResult {
    std::optional<std::string> error;
    bool incomplete = false;
    // The worker threads that decoded a fax-coded TIFF's strips; 0 when it was read strip
    // after strip (or was no such file).
    unsigned stripThreads = 0;
};

// talven-convert's exit statuses.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIncomplete = 3;

// Where a conversion reports: progress lines for long work and warnings (a picture cut to the
// page, data that ended early). Each is one line without its end.
struct ConvertReporter {
    std::function<void(const std::string&)> progress;
    std::function<void(const std::string&)> warning;
};

// Converts; the error is the one-line reason of a failure. An input whose extension names no
// format is known by its first bytes.
ConvertResult convertPicture(const ConvertOptions& options, const ConvertReporter& reporter = {});

struct LoadOptions {
    std::filesystem::path file;
    std::optional<std::string> format;  // as ConvertOptions::from
    // The EMS driver the picture's own virtual PC uses, as ConvertOptions::tnemsAddress.
    std::optional<std::string> tnemsAddress;
};

// Loads a picture file (by its extension, `format` or its first bytes, as the converter reads
// it) into `system`'s page as READ does: the page erased, the picture from the top-left corner,
// cut to the page. Runs on the system's thread. Nothing on success, else the reason.
std::optional<std::string> loadPicture(System& system, const LoadOptions& load,
                                       const ConvertReporter& reporter = {});

// A picture decoded into rows in the page's sense (a set bit white), `rowBytes` apart, the pad
// bits of each row's last byte clear.
struct DecodedPicture {
    int width = 0;  // pels
    int height = 0;
    int rowBytes = 0;
    std::vector<std::uint8_t> rows;
};

// Reads a picture file as loadPicture does, into `picture` instead of a page (the widest page,
// 8192 pels, cuts it). Nothing on success, else the reason.
std::optional<std::string> decodePicture(const LoadOptions& load, DecodedPicture& picture);

}  // namespace talven::app
