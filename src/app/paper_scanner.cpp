/*
 * Acts as a scanner whose paper is a decoded picture, given in memory or read from a file. A scan
 * runs in order: reset() rereads a changed file, setParameters() works out which paper columns
 * each pel samples, then readLine() and skipLine() move down the paper by one shared line counter.
 * A line at the paper's own resolution is copied bit for bit; any other is sampled and
 * thresholded. Whatever lies off the paper reads as white. The test sheet at the end is such a
 * paper, drawn in code.
 */
#include "app/paper_scanner.h"

#include <algorithm>
#include <cmath>

#include "platform/scan_shaping.h"

namespace talven::app {

namespace {

namespace result = platform::scanner_result;

constexpr int kMostSamples = 4;
constexpr std::uint8_t kWhite = 0xFF;

// Samples along one axis, one for each paper pel covered, rounded up: 1.5 gives 2, 0.5 gives 1, 6
// is held to 4. The small subtraction keeps a ratio that rounding left just above 2 from becoming
// 3.
int samplesFor(double paperPelsPerPel) {
    return std::clamp(static_cast<int>(std::ceil(paperPelsPerPel - 1e-9)), 1, kMostSamples);
}

}  // namespace

PaperScanner::PaperScanner(DecodedPicture paper, int paperDpi)
    : paper_(std::move(paper)), paperDpi_(paperDpi) {}

// Loads at once, but a failure here is only kept in loadError_; reset() tries again and reports
// it.
PaperScanner::PaperScanner(std::filesystem::path file, int paperDpi,
                           std::function<void(const std::string&)> report)
    : file_(std::move(file)), report_(std::move(report)), paperDpi_(paperDpi) {
    reload();
}

// Skips decoding only when the last load succeeded and the file's time and size are unchanged. The
// new picture is decoded apart and moved in once it is known to be good, so a failed load leaves
// paper_ untouched.
bool PaperScanner::reload() {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(*file_, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(*file_, ec);
    if (!ec && !loadError_ && !paper_.rows.empty() && time == fileTime_ && size == fileSize_)
        return true;
    DecodedPicture fresh;
    LoadOptions load;
    load.file = *file_;
    if (std::optional<std::string> error = decodePicture(load, fresh)) {
        loadError_ = std::move(error);
        return false;
    }
    if (fresh.width <= 0 || fresh.height <= 0) {
        loadError_ = file_->string() + ": the picture is empty";
        return false;
    }
    paper_ = std::move(fresh);
    // Both values were read before decoding, so a file rewritten in the meantime no longer matches
    // and is decoded again at the next reset.
    fileTime_ = time;
    fileSize_ = size;
    loadError_.reset();
    return true;
}

// Clearing ready_ makes readLine() refuse until setParameters() has run again.
std::int16_t PaperScanner::reset() {
    ready_ = false;
    line_ = 0;
    if (file_ && !reload()) {
        if (report_) report_("scanner: " + *loadError_);
        return result::kNoBoard;
    }
    return paper_.rows.empty() ? result::kNoBoard : std::int16_t{0};
}

std::int16_t PaperScanner::setParameters(const platform::ScanParameters& parameters) {
    if (paper_.rows.empty()) return result::kNoBoard;
    parameters_ = parameters;
    ready_ = true;
    line_ = 0;
    // dpi() must not be zero, here and in readLine(). Paper at 300 scanned at 200 gives 1.5, so 2
    // samples each way; a reduction of 2 widens only the across step, to 3 samples.
    const double scale = static_cast<double>(paperDpi_) / parameters.dpi();  // paper pels a pel
    const int reduction = parameters.reduction();
    samplesAcross_ = samplesFor(scale * reduction);
    samplesDown_ = samplesFor(scale);
    const std::size_t width = parameters.widthPels;
    sampleColumns_.resize(width * static_cast<std::size_t>(samplesAcross_));
    for (std::size_t i = 0; i < width; ++i) {
        for (int j = 0; j < samplesAcross_; ++j) {
            // Samples sit at the middle of equal parts of the pel. At scale 1.5 with no offset or
            // reduction, pel 1 samples at 1.25 and 1.75, which are paper columns 1 and 2.
            const double scanPel = parameters.leftPels + static_cast<double>(i) * reduction +
                                   (j + 0.5) * reduction / samplesAcross_;
            const auto column = static_cast<std::int64_t>(std::floor(scanPel * scale));
            // -1 marks a column right of the paper, which sampleLine() takes as white.
            sampleColumns_[i * static_cast<std::size_t>(samplesAcross_) +
                           static_cast<std::size_t>(j)] = column < paper_.width ? column : -1;
        }
    }
    samples_.resize(sampleColumns_.size());
    return 0;
}

void PaperScanner::skipLine() {
    if (ready_) ++line_;
}

std::int16_t PaperScanner::readLine(std::span<std::uint8_t> line) {
    if (!ready_) return result::kNoBoard;
    const std::int64_t firstRow = std::int64_t{line_} * paperDpi_ / parameters_.dpi();
    if (firstRow >= paper_.height) return result::kEndOfPaper;
    // On this path the bits are taken as they are, and binariseLine() with its scan method plays
    // no part.
    if (paperDpi_ == parameters_.dpi() && parameters_.reduction() == 1) {
        copyLine(static_cast<int>(firstRow), line);
    } else {
        sampleLine(line);
    }
    // Counted only after a line was delivered, so reading on at the end of the paper keeps giving
    // the same answer.
    ++line_;
    return static_cast<std::int16_t>(line.size());
}

// The paper at the scan's own resolution: its row, shifted to the left offset.
void PaperScanner::copyLine(int row, std::span<std::uint8_t> line) const {
    const std::uint8_t* src = paper_.rows.data() + static_cast<std::size_t>(row) *
                                                       static_cast<std::size_t>(paper_.rowBytes);
    const std::int64_t left = parameters_.leftPels;
    // How many pels of the line lie on the paper, zero when the left offset is beyond its edge. A
    // 2550 pel paper with offset 2500 and a 20 byte line gives 50: 6 whole bytes and 2 pels.
    const std::int64_t onPaper = std::clamp<std::int64_t>(
        paper_.width - left, 0, static_cast<std::int64_t>(line.size()) * 8);
    const std::size_t whole = static_cast<std::size_t>(onPaper / 8);
    const std::size_t from = static_cast<std::size_t>(left / 8);
    const int shift = static_cast<int>(left % 8);
    const auto rowBytes = static_cast<std::size_t>(paper_.rowBytes);
    // A shifted byte also needs the byte after it, which at the right edge may be past the row's
    // end; white stands in for it.
    auto at = [&](std::size_t i) { return i < rowBytes ? src[i] : kWhite; };
    if (shift == 0) {
        std::copy_n(src + from, whole, line.begin());
    } else {
        for (std::size_t k = 0; k < whole; ++k) {
            // With offset 12, from is 1 and shift 4: the low half of byte 1 joins the high half of
            // byte 2.
            line[k] =
                static_cast<std::uint8_t>(at(from + k) << shift | at(from + k + 1) >> (8 - shift));
        }
    }
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(whole), line.end(), kWhite);
    if (const int rest = static_cast<int>(onPaper % 8); rest != 0) {
        const std::size_t k = whole;
        const auto value = static_cast<std::uint8_t>(at(from + k) << shift |
                                                     (shift ? at(from + k + 1) >> (8 - shift) : 0));
        // For 2 remaining pels the mask is 0xC0. The other bits are forced white, or the paper's
        // clear pad bits would show as black.
        const auto keep = static_cast<std::uint8_t>(0xFF00u >> rest);
        line[k] = static_cast<std::uint8_t>((value & keep) | (kWhite & ~keep));
    }
}

void PaperScanner::sampleLine(std::span<std::uint8_t> line) {
    const int dpi = parameters_.dpi();
    const auto across = static_cast<std::size_t>(samplesAcross_);
    const std::size_t width = parameters_.widthPels;
    // Each pel's samples are counted row by row into one light value per sample column, then
    // averaged over the rows by binariseLine's threshold on the sum.
    std::fill(samples_.begin(), samples_.end(), std::uint8_t{0});
    // Ints, because four white rows add up to 1020, more than a byte holds.
    std::vector<int> light(samples_.size(), 0);
    int rows = 0;
    for (int j = 0; j < samplesDown_; ++j) {
        const auto row = static_cast<std::int64_t>(
            std::floor((line_ + (j + 0.5) / samplesDown_) * paperDpi_ / dpi));
        ++rows;
        // The last line can reach below the paper; those rows count as white and stay in the
        // divisor.
        if (row >= paper_.height) {
            for (int& l : light) l += 255;
            continue;
        }
        const std::uint8_t* src =
            paper_.rows.data() +
            static_cast<std::size_t>(row) * static_cast<std::size_t>(paper_.rowBytes);
        for (std::size_t s = 0; s < sampleColumns_.size(); ++s) {
            const std::int64_t column = sampleColumns_[s];
            // The leftmost pel is the top bit: column 10 is bit 5 of byte 1.
            const bool white = column < 0 || ((src[column / 8] >> (7 - column % 8)) & 1) != 0;
            if (white) light[s] += 255;
        }
    }
    // 2-value OR must see every sample, not their mean down a column.
    if (parameters_.method() == platform::ScanMethod::Or && rows > 1) {
        // One black row turns the whole sample column black, where the mean of one black and three
        // white would still be 191.
        for (std::size_t s = 0; s < light.size(); ++s) {
            samples_[s] = light[s] == 255 * rows ? std::uint8_t{255} : std::uint8_t{0};
        }
    } else {
        for (std::size_t s = 0; s < light.size(); ++s) {
            samples_[s] = static_cast<std::uint8_t>(light[s] / rows);
        }
    }
    platform::binariseLine(parameters_, std::span(samples_).first(width * across), samplesAcross_,
                           line_, line);
}

// Draws a sheet of 8.5 by 11 inches at 300 dpi. Rows start out white and shapes only clear bits,
// so they may overlap in any order.
DecodedPicture testSheet() {
    constexpr int kWidth = 2550;
    constexpr int kHeight = 3300;
    constexpr int kInch = 300;
    DecodedPicture sheet;
    sheet.width = kWidth;
    sheet.height = kHeight;
    sheet.rowBytes = (kWidth + 7) / 8;
    sheet.rows.assign(static_cast<std::size_t>(sheet.rowBytes) * kHeight, kWhite);
    // Points off the sheet are dropped here, so callers need no clipping.
    auto black = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        std::uint8_t& b =
            sheet.rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.rowBytes) +
                       static_cast<std::size_t>(x / 8)];
        b = static_cast<std::uint8_t>(b & ~(0x80u >> (x % 8)));
    };
    // The right and bottom bounds are exclusive.
    auto box = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) black(x, y);
        }
    };
    // A frame a quarter inch in, six pels wide.
    constexpr int kMargin = kInch / 4;
    box(kMargin, kMargin, kWidth - kMargin, kMargin + 6);
    box(kMargin, kHeight - kMargin - 6, kWidth - kMargin, kHeight - kMargin);
    box(kMargin, kMargin, kMargin + 6, kHeight - kMargin);
    box(kWidth - kMargin - 6, kMargin, kWidth - kMargin, kHeight - kMargin);
    // An inch grid of two-pel lines.
    for (int x = kInch; x < kWidth; x += kInch) box(x - 1, kMargin, x + 1, kHeight - kMargin);
    for (int y = kInch; y < kHeight; y += kInch) box(kMargin, y - 1, kWidth - kMargin, y + 1);
    // Eleven grey patches, white to black in tenths, as ordered dots.
    constexpr int kPatch = 180;
    for (int p = 0; p <= 10; ++p) {
        const int x0 = kMargin + 40 + p * (kPatch + 20);
        for (int y = 0; y < kPatch; ++y) {
            for (int x = 0; x < kPatch; ++x) {
                constexpr int kBayer[4][4] = {
                    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                // A pel is black when its threshold is below p * 1.6: none for p = 0, 8 of 16 for
                // p = 5, and all for p = 10, as 150 < 160.
                if (kBayer[y % 4][x % 4] * 10 < p * 16) black(x0 + x, kInch + 60 + y);
            }
        }
    }
    // The two diagonals of the frame and a circle in the middle, three pels wide.
    for (int t = 0; t < 4000; ++t) {
        // 4000 steps over at most 3150 pels move less than a pel at a time, so the line has no
        // gaps.
        const int x = kMargin + (kWidth - 2 * kMargin) * t / 4000;
        const int y = kMargin + (kHeight - 2 * kMargin) * t / 4000;
        box(x - 1, y - 1, x + 2, y + 2);
        box(kWidth - x - 2, y - 1, kWidth - x + 1, y + 2);
    }
    constexpr double kPi = 3.14159265358979323846;
    for (int t = 0; t < 8000; ++t) {
        const double a = 2 * kPi * t / 8000;
        // The radius is 900 pels, a circumference of about 5655, so 8000 steps leave no gaps
        // either.
        const int x = kWidth / 2 + static_cast<int>(std::lround(3 * kInch * std::cos(a)));
        const int y = kHeight / 2 + static_cast<int>(std::lround(3 * kInch * std::sin(a)));
        box(x - 1, y - 1, x + 2, y + 2);
    }
    // The two pad pels of each row's last byte are clear, as a decoded picture's are.
    for (int y = 0; y < kHeight; ++y) {
        // 2550 pels are 318 bytes and 6 pels, so the low two bits of byte 319 are padding, still
        // set by the white fill.
        sheet
            .rows[static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(sheet.rowBytes) - 1] &=
            0xFC;
    }
    return sheet;
}

}  // namespace talven::app
