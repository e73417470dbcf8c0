#pragma once
// Ellipses: a minimum-residual walk over one quadrant, from the top of the ellipse (0, b) to
// its side (x, 0), mirrored four ways about the centre. At each point the walk takes whichever
// of the three steps (down, down and across, across) leaves the smallest residual, keeping its
// terms by additions only.

#include <cstdint>
#include <cstdlib>

#include "draw/line_walk.h"
#include "draw/pointer_state.h"

namespace talven {

struct System;

// The half axes of the ellipse with centre C and size point S: a = |S.pel − C.pel| pels,
// b = |S.row − C.row| rows.
struct EllipseAxes {
    std::int32_t a = 0;
    std::int32_t b = 0;
};
inline EllipseAxes ellipseAxes(const PagePoint& centre, const PagePoint& size) {
    return {std::abs(8 * (std::int32_t{size.byte} - centre.byte) + (size.bit - centre.bit)),
            std::abs(std::int32_t{size.row} - centre.row)};
}

// Calls visit(x, y) at every point of the quadrant walk, the last one (y = 0) included;
// nothing when a or b is 0. The residual terms grow as a² × b, which passes 32 bits for
// ellipses a little over 1290 pels across, so they are kept in 64 bits; below that the walk
// is the same one step for step.
template <class Visit>
void walkEllipse(EllipseAxes axes, Visit&& visit) {
    const std::int64_t a = axes.a;
    const std::int64_t b = axes.b;
    if (a == 0 || b == 0) return;
    const std::int64_t a2 = a * a;
    const std::int64_t b2 = b * b;
    std::int32_t x = 0;
    std::int32_t y = axes.b;
    std::int64_t t = 0;
    std::int64_t e1 = -a2 * (b - 1);
    std::int64_t e2 = b2;
    // The walk reaches y = 0 in fewer than a + b steps; the bound only guards the loop.
    for (std::int64_t steps = 2 * (a + b) + 8; steps > 0; --steps) {
        visit(x, y);
        const std::int64_t p = std::abs(t + e1);
        const std::int64_t q = std::abs(t + e2);
        const std::int64_t r = std::abs(t + e1 + e2);
        if (r <= p && r <= q) {
            --y;
            ++x;
            t += e1 + e2;
            e2 += b2;
            e1 += a2;
            if (y <= 0) break;
        } else if (p <= q) {
            --y;
            t += e1;
            e1 += a2;
            if (y <= 0) break;
        } else {
            ++x;
            t += e2;
            e2 += b2;
        }
    }
    visit(x, y);
    // The walk stops when it reaches the centre row, which for a flat ellipse is long before
    // the side: a 100 x 1 ellipse would stop at its centre and a 100 x 2 one at 51 pels. The
    // centre row is carried on out to the side, so every ellipse spans its whole width.
    while (x < axes.a) {
        ++x;
        visit(x, y);
    }
}

// `drawEllipse`: the page ellipse with centre C and size point S, drawn with a square pen of
// k × k pels, k = `penWidth` + 1 (1 while no width was chosen). Points outside the page are
// skipped. The pattern row of a pel is its pen-displaced y offset from the centre (mod 8), its
// pattern column the page pel column.
void drawEllipse(System& system, const PagePoint& centre, const PagePoint& size);

// The screen ellipse around `centre` (window coordinates, see windowPoint): the four mirrored
// points of each step exclusive-ored into display memory (each distinct pel once), none on
// screen line 0 or outside the screen. Drawing it again removes it.
void screenEllipse(System& system, WalkPoint centre, EllipseAxes axes);

}  // namespace talven
