#include "draw/line_walk.h"

#include <algorithm>

#include "core/progress_mark.h"
#include "core/system.h"
#include "draw/plot.h"
#include "draw/screen_marks.h"

namespace talven {

namespace {

constexpr std::int32_t kBand = static_cast<std::int32_t>(kBandBytes);

// The position is a band and the offset of its row in that band; a row step adds or subtracts
// `rowBytes` and moves to the next or previous band when the offset leaves the band. The band
// is mapped (primary cursor) only when a pel is plotted in a band other than the last one.
class PagePlotter {
public:
    PagePlotter(System& system, WalkPoint b)
        : view_(system.page, BandCursor::Primary),
          ink_(currentInk(system)),
          rowBytes_(system.page.rowBytes()) {
        const std::int32_t perBand = system.page.rowsPerBand();
        // Rows before the page (a shifted pen pass) count back from band 0.
        band_ = b.row >= 0 ? b.row / perBand : -((-b.row + perBand - 1) / perBand);
        rowOffset_ = (b.row - band_ * perBand) * rowBytes_;
    }

    void plot(std::int32_t pel, std::int32_t row) {
        std::uint8_t* base = view_.band(band_);
        plotPel(base[rowOffset_ + (pel >> 3)], pel, row, ink_);
    }

    void stepRow(std::int32_t dir) {
        rowOffset_ += dir * rowBytes_;
        if (rowOffset_ >= kBand) {
            rowOffset_ -= kBand;
            ++band_;
        } else if (rowOffset_ < 0) {
            rowOffset_ += kBand;
            --band_;
        }
    }

private:
    BandView view_;
    Ink ink_;
    std::int32_t rowBytes_;
    std::int32_t band_ = 0;
    std::int32_t rowOffset_ = 0;
};

class ScreenPlotter {
public:
    explicit ScreenPlotter(System& system) : screen_(system) {}
    void plot(std::int32_t pel, std::int32_t line) { screen_.flipPel(pel, line); }
    void stepRow(std::int32_t) {}

private:
    ScreenXor screen_;
};

}  // namespace

void pageLine(System& system, WalkPoint b, WalkPoint a) {
    const WalkArea page{8 * std::int32_t{system.page.rowBytes()}, system.page.pageRows};
    PagePlotter plotter(system, b);
    walkLine(b, a, page, plotter);
}

void drawLine(System& system, const PagePoint& a, const PagePoint& b, LineProgress progress) {
    const int passes = std::max<int>(system.options.penWidth, 1);
    WalkPoint from = walkPoint(b);
    WalkPoint to = walkPoint(a);
    WalkPoint shift{};
    if (a.byte == b.byte) {
        shift = {1, 0};
    } else if (a.row == b.row) {
        shift = {0, 1};
    } else if (b.row > a.row) {
        shift = {1, 1};
    } else {
        shift = {-1, -1};
    }
    for (int pass = 0; pass < passes; ++pass) {
        pageLine(system, from, to);
        if (progress == LineProgress::Tick) progressTick(system);
        from = {from.pel + shift.pel, from.row + shift.row};
        to = {to.pel + shift.pel, to.row + shift.row};
    }
}

WalkPoint windowPoint(const System& system, const PagePoint& p) {
    const DisplayState& d = system.display;
    const std::int32_t rowBytes = system.page.rowBytes();
    const std::int32_t topRow =
        std::int32_t{d.viewBand} * system.page.rowsPerBand() + d.viewOffset / rowBytes;
    const std::int32_t leftColumn = d.viewOffset % rowBytes;
    return {p.pel() - 8 * leftColumn, p.row - topRow};
}

void screenLine(System& system, WalkPoint b, WalkPoint a) {
    const DisplayState& d = system.display;
    const WalkArea screen{8 * std::int32_t{d.lineBytes}, d.screenLines()};
    ScreenPlotter plotter(system);
    walkLine(b, a, screen, plotter);
}

}  // namespace talven
