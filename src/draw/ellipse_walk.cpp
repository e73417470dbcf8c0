#include "draw/ellipse_walk.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "core/system.h"
#include "draw/plot.h"
#include "draw/screen_marks.h"

namespace talven {

namespace {

// The page points of an ellipse. The lower half goes through the primary band cursor and the
// upper half through the secondary one, so that the two halves, which lie in different bands
// for all but small ellipses, do not take the mapping from each other at every step.
class EllipsePlotter {
public:
    explicit EllipsePlotter(System& system)
        : below_(system.page, BandCursor::Primary),
          above_(system.page, BandCursor::Secondary),
          ink_(currentInk(system)),
          rowBytes_(system.page.rowBytes()),
          rows_(system.page.pageRows),
          bandShift_(std::countr_zero(static_cast<unsigned>(system.page.rowsPerBand()))),
          rowMask_(system.page.rowsPerBand() - 1) {}

    // Pel `pel`, row `row` with the pattern row `patternRow`; nothing outside the page.
    void plot(std::int32_t pel, std::int32_t row, std::int32_t patternRow, bool lower) {
        const std::int32_t column = pel >> 3;  // rounds down for pels left of the page
        if (row < 0 || row >= rows_ || column < 0 || column >= rowBytes_) return;
        std::uint8_t* base = (lower ? below_ : above_).band(row >> bandShift_);
        plotPel(base[(row & rowMask_) * rowBytes_ + column], pel, patternRow, ink_);
    }

    // Pels pel0 … pel0 + count − 1 of one row with the pattern row `patternRow`, a byte at a
    // time: the pels of one page byte share one pattern byte. Nothing outside the page.
    void run(std::int32_t pel0, std::int32_t count, std::int32_t row, std::int32_t patternRow,
             bool lower) {
        if (row < 0 || row >= rows_) return;
        const std::int32_t first = std::max(pel0, 0);
        const std::int32_t end = std::min(pel0 + count, 8 * rowBytes_);
        if (first >= end) return;
        std::uint8_t* line = (lower ? below_ : above_).band(row >> bandShift_) +
                             static_cast<std::ptrdiff_t>(row & rowMask_) * rowBytes_;
        const int tileRow = static_cast<int>(patternRow & 7);
        for (std::int32_t column = first >> 3; column <= (end - 1) >> 3; ++column) {
            const std::int32_t from = std::max(first, column * 8) - column * 8;
            const std::int32_t to = std::min(end, column * 8 + 8) - column * 8;
            const auto mask = static_cast<std::uint8_t>((0xFF >> from) & (0xFF << (8 - to)));
            std::uint8_t& byte = line[column];
            byte =
                applyBits(byte, mask, ink_.pattern->byteAt(tileRow, static_cast<int>(column & 1)),
                          ink_.applyMode);
        }
    }

private:
    BandView below_;
    BandView above_;
    Ink ink_;
    std::int32_t rowBytes_;
    std::int32_t rows_;
    int bandShift_;
    std::int32_t rowMask_;
};

}  // namespace

void drawEllipse(System& system, const PagePoint& centre, const PagePoint& size) {
    const std::int32_t k = system.options.penWidth == 0 ? 1 : system.options.penWidth + 1;
    const std::int32_t first = -(k / 2);
    const std::int32_t cx = centre.pel();
    const std::int32_t cy = centre.row;
    EllipsePlotter plotter(system);
    walkEllipse(ellipseAxes(centre, size), [&](std::int32_t x, std::int32_t y) {
        if (x + first > 0 && y + first > 0) {
            // The four pen squares lie apart, so no pel is laid twice at this point and the
            // order does not matter: each square goes in row runs.
            const std::int32_t left = cx - (x + first + k - 1);
            const std::int32_t right = cx + x + first;
            for (std::int32_t j = first; j < first + k; ++j) {
                const std::int32_t py = y + j;
                plotter.run(right, k, cy + py, py, true);
                plotter.run(left, k, cy + py, py, true);
                plotter.run(right, k, cy - py, py, false);
                plotter.run(left, k, cy - py, py, false);
            }
            return;
        }
        // Near the ends of the axes the squares overlap: the pels in the order of the pen
        // offsets, each mirrored four ways, so that the last one laid wins.
        for (std::int32_t i = first; i < first + k; ++i) {
            for (std::int32_t j = first; j < first + k; ++j) {
                const std::int32_t px = x + i;
                const std::int32_t py = y + j;
                plotter.plot(cx + px, cy + py, py, true);
                plotter.plot(cx - px, cy + py, py, true);
                plotter.plot(cx + px, cy - py, py, false);
                plotter.plot(cx - px, cy - py, py, false);
            }
        }
    });
}

void screenEllipse(System& system, WalkPoint c, EllipseAxes axes) {
    const std::int32_t lines = system.display.screenLines();
    const std::int32_t columns = system.display.lineBytes;
    ScreenXor screen(system);
    auto flip = [&](std::int32_t x, std::int32_t line) {
        if (line <= 0 || line >= lines || x < 0 || (x >> 3) >= columns) return;
        screen.flipPel(x, line);
    };
    walkEllipse(axes, [&](std::int32_t x, std::int32_t y) {
        // Where two mirrored points coincide, the pel is flipped once, so that the ends of the
        // axes show.
        flip(c.pel + x, c.row + y);
        if (x != 0) flip(c.pel - x, c.row + y);
        if (y != 0) {
            flip(c.pel + x, c.row - y);
            if (x != 0) flip(c.pel - x, c.row - y);
        }
    });
}

}  // namespace talven
