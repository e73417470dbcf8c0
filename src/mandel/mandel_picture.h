#pragma once
// One Mandelbrot picture, row by row: P runs from Pmin by dP along every row, Q from Qmax by
// dQ from row to row, the run rule decides which counts are computed, and each row's page
// bytes go to a sink, which may stop the picture.
//
// The counts come from worker threads as well as the calling thread. A worker takes a row
// ahead of the one being delivered and walks it by the run rule from a history that matches
// nothing, computing the counts that walk needs; the calling thread then walks the row again,
// in row order, from the true history, using the counts the worker left and computing any
// other it needs. A count depends on its point alone, so the picture is the same whoever
// computed what, and the same on one thread as on many.

#include <cstdint>
#include <functional>
#include <span>

#include "mandel/colour_map.h"
#include "mandel/escape_count.h"
#include "mandel/mandel_state.h"
#include "mandel/run_rule.h"

namespace talven {

struct PictureSteps {
    Fixed48 dP;
    Fixed48 dQ;
};

// dP = (Pmax − Pmin) / width in pels, dQ = (Qmin − Qmax) / height in picture rows.
PictureSteps pictureSteps(const MandelState& state, std::uint16_t widthPels, std::uint16_t height);

struct PictureSpec {
    Fixed48 pmin;
    Fixed48 qmax;
    PictureSteps steps;
    std::uint16_t widthPels = 0;  // a multiple of 8
    std::uint16_t rows = 0;       // picture rows
    EscapeLimits limits;
    ColourMapping mapping;
    unsigned threads = 0;  // 0: every core
    EscapeKernel kernel = EscapeKernel::Scalar;
};

// One delivered picture row: its count bytes and its page bytes (planes × width / 8).
struct PictureRow {
    std::uint16_t row = 0;
    std::span<const std::uint8_t> counts;
    std::span<const std::uint8_t> pageBytes;
};
// Returns false to stop the picture after this row.
using PictureSink = std::function<bool(const PictureRow&)>;

// Draws the picture, the history carrying on from `history` and left where the last
// delivered row ended. Returns the rows delivered.
std::uint16_t drawPicture(const PictureSpec& spec, RunHistory& history, const PictureSink& sink);

// The threads a spec asks for, every core for 0.
unsigned pictureThreads(unsigned requested);

}  // namespace talven
