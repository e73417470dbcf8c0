#pragma once
// Straight lines. One walk serves the page and the screen: it starts at B and moves one axis a
// step towards A, plotting every position it reaches except A itself and except the pel reached
// by a step along the minor axis, so that the pels form an eight-connected line. It stops at A
// or as soon as a step leaves the drawing area.

#include <cstdint>
#include <cstdlib>

#include "draw/pointer_state.h"

namespace talven {

struct System;

// A pel position: pel column (8 × byte + bit) and row, or screen pel and line.
struct WalkPoint {
    std::int32_t pel = 0;
    std::int32_t row = 0;

    friend bool operator==(const WalkPoint&, const WalkPoint&) = default;
};

inline WalkPoint walkPoint(const PagePoint& p) {
    return {p.pel(), p.row};
}

// Pels 0 … pels − 1 and rows 0 … rows − 1.
struct WalkArea {
    std::int32_t pels = 0;
    std::int32_t rows = 0;

    bool contains(const WalkPoint& p) const {
        return p.pel >= 0 && p.pel < pels && p.row >= 0 && p.row < rows;
    }
};

// The walk from B to A. `plotter.plot(pel, row)` lays one pel; `plotter.stepRow(±1)` is told
// of every row step, so that a plotter can keep a row address. A position outside the area is
// never plotted (not even B).
template <class Plotter>
void walkLine(WalkPoint b, WalkPoint a, WalkArea area, Plotter& plotter) {
    const std::int32_t dx = a.pel - b.pel;
    const std::int32_t dy = a.row - b.row;
    if (dx == 0 && dy == 0) return;
    const std::int32_t adx = std::abs(dx);
    const std::int32_t ady = std::abs(dy);
    // Class 1 runs mostly along x (the skipped pels are those of the y-steps), class 2 mostly
    // along y; class 0 moves along one axis only.
    const int lineClass = (dx == 0 || dy == 0) ? 0 : (ady <= adx ? 1 : 2);
    const std::int32_t xDir = dx >= 0 ? 1 : -1;
    const std::int32_t yDir = dy >= 0 ? 1 : -1;
    std::int32_t e = 0;
    bool skip = false;
    WalkPoint p = b;
    for (;;) {
        if (skip) {
            skip = false;
        } else if (area.contains(p)) {
            plotter.plot(p.pel, p.row);
        }
        bool yStep = false;
        if (dy == 0) {
            yStep = false;
        } else if (dx == 0) {
            yStep = true;
        } else if (e > 0) {
            yStep = true;
            e -= adx;
            skip = lineClass == 1;
        } else {
            e += ady;
            skip = lineClass == 2;
        }
        if (yStep) {
            p.row += yDir;
            plotter.stepRow(yDir);
        } else {
            p.pel += xDir;
        }
        if (!area.contains(p) || p == a) return;
    }
}

// Whether a page line advances the hourglass: every line does, except those of DRAW POINT.
enum class LineProgress : std::uint8_t { Tick, Silent };

// The page line from B to A alone, with the current fill pattern and apply mode.
void pageLine(System& system, WalkPoint b, WalkPoint a);

// `drawLine`: the page line from B to A with the pen: `penWidth` passes (at least one), each
// shifted one pel right when A and B share a byte column, else one row down when they share a
// row, else one row down and one pel right when B is below A, one row up and one pel left when
// B is above it.
void drawLine(System& system, const PagePoint& a, const PagePoint& b,
              LineProgress progress = LineProgress::Tick);

// A page position in window coordinates: pels from the window's left edge, lines from its top.
WalkPoint windowPoint(const System& system, const PagePoint& p);

// The screen line from B to A, both in window coordinates: each pel exclusive-ored into display
// memory; the walk stops at the edge of the screen. Drawing it again removes it.
void screenLine(System& system, WalkPoint b, WalkPoint a);

}  // namespace talven
