#pragma once
// A picture as the scanner's paper: the scanner driver's back-end when there is no scanner.
// The paper is the picture at its own resolution (300 dpi unless the user says otherwise),
// resampled to the resolution of each scan: every delivered pel looks at a few samples of the
// paper under it (up to 4 × 4 when the paper is finer than the scan, one when it is coarser),
// which the mode byte turns into black and white (platform/scan_shaping.h). Outside the
// picture the paper is white, as the scanner's lid is; the paper ends below the picture's
// last row.
//
// The picture comes from a file (PBM, PNG or any format of the registry), read again whenever
// the scanner is reset after the file changed, so new paper can be put in between scans; or
// it is the built-in test sheet.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/convert.h"
#include "platform/scanner_driver.h"

namespace talven::app {

inline constexpr int kDefaultPaperDpi = 300;

class PaperScanner final : public platform::ScannerBackEnd {
public:
    // A picture already in memory (the test sheet, or a test's own paper).
    PaperScanner(DecodedPicture paper, int paperDpi);
    // The picture file, read now and again at every reset after it changed. `report` hears
    // why a file could not be read at a reset (the scanner then does not answer).
    PaperScanner(std::filesystem::path file, int paperDpi,
                 std::function<void(const std::string&)> report);

    // Whether the paper could be read at all, and why not.
    const std::optional<std::string>& loadError() const { return loadError_; }

    std::int16_t reset() override;
    std::int16_t setParameters(const platform::ScanParameters& parameters) override;
    void skipLine() override;
    std::int16_t readLine(std::span<std::uint8_t> line) override;

private:
    bool reload();
    void copyLine(int row, std::span<std::uint8_t> line) const;
    void sampleLine(std::span<std::uint8_t> line);
    bool lightAt(std::int64_t x, std::int64_t y) const;

    std::optional<std::filesystem::path> file_;
    std::filesystem::file_time_type fileTime_{};
    std::uintmax_t fileSize_ = 0;
    std::function<void(const std::string&)> report_;
    std::optional<std::string> loadError_;
    DecodedPicture paper_;
    int paperDpi_ = kDefaultPaperDpi;

    platform::ScanParameters parameters_;
    bool ready_ = false;
    int line_ = 0;  // the next line of the scan
    // Paper columns of each sample of a line (−1: off the paper), and the samples themselves.
    std::vector<std::int64_t> sampleColumns_;
    std::vector<std::uint8_t> samples_;
    int samplesAcross_ = 1;
    int samplesDown_ = 1;
};

// The built-in paper: a letter page at 300 dpi (2,550 × 3,300 pels) with a frame, an inch
// grid, a row of grey patches from white to black, diagonals and a circle, for trying SCAN
// without a scanner.
DecodedPicture testSheet();

}  // namespace talven::app
