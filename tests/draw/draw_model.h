#pragma once
// An independent model of the drawing primitives, written from their definitions: the page as
// a flat array of rows, the line walk and the ellipse walk as plain loops over pel positions,
// the apply modes from their table of effects, and the pattern bit from the tile's bytes. The
// drawing tests compare the system's page with this model pel for pel.

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/system.h"
#include "draw/fill_patterns.h"

namespace talven::test {

using Pel = std::pair<int, int>;  // (pel column, row), or (screen pel, line)

// The page as the page store holds it, row after row.
inline std::vector<std::uint8_t> readPage(System& system) {
    PageStore& page = system.page;
    std::vector<std::uint8_t> bytes;
    const int perBand = page.rowsPerBand();
    const int bands = page.pageRows / perBand;
    for (int b = 0; b < bands; ++b) {
        page.primaryBand = static_cast<std::int16_t>(b);
        const std::uint8_t* band = page.mapPrimary();
        bytes.insert(bytes.end(), band, band + kBandBytes);
    }
    return bytes;
}

// Every band of the page filled with bytes in which neighbouring rows and pels differ.
inline void fillPage(System& system, std::uint32_t seed) {
    PageStore& page = system.page;
    const int bands = page.pageRows / page.rowsPerBand();
    std::uint32_t v = seed;
    for (int b = 0; b < bands; ++b) {
        page.primaryBand = static_cast<std::int16_t>(b);
        std::uint8_t* band = page.mapPrimary();
        for (std::uint32_t i = 0; i < kBandBytes; ++i) {
            v = v * 1664525u + 1013904223u;
            band[i] = static_cast<std::uint8_t>(v >> 24);
        }
    }
}

inline void erasePage(System& system) {
    PageStore& page = system.page;
    const int bands = page.pageRows / page.rowsPerBand();
    for (int b = 0; b < bands; ++b) {
        page.primaryBand = static_cast<std::int16_t>(b);
        std::uint8_t* band = page.mapPrimary();
        std::fill(band, band + kBandBytes, std::uint8_t{0});
    }
}

// The effect of each apply mode on a page pel p for a pattern bit s, as DRAW APPLY lists them.
inline bool modelApply(int mode, bool p, bool s) {
    switch (mode) {
        case 0:
            return s;  // PUNCH
        case 1:
            return p != s;  // XOR
        case 2:
            return p || s;  // OR
        case 3:
            return !s;  // NEG PU
        case 4:
            return p != !s;  // A-NEGX
        default:
            return p || !s;  // B-NEGO
    }
}

inline int floorMod(int v, int m) {
    const int r = v % m;
    return r < 0 ? r + m : r;
}

// Bit x mod 8, counted from the most significant, of byte 2 × (r mod 8) + (x div 8) mod 2.
inline bool modelPatternBit(int pattern, int r, int x) {
    const auto& bytes = fillPatternRecord(pattern).bytes;
    const int index = 2 * floorMod(r, 8) + floorMod(floorMod(x, 16) / 8, 2);
    return ((bytes[static_cast<std::size_t>(index)] << floorMod(x, 8)) & 0x80) != 0;
}

struct PageModel {
    int rowBytes = 0;
    int rows = 0;
    std::vector<std::uint8_t> bytes;

    static PageModel of(System& system) {
        return {system.page.rowBytes(), system.page.pageRows, readPage(system)};
    }
    bool inside(int pel, int row) const {
        return pel >= 0 && pel < 8 * rowBytes && row >= 0 && row < rows;
    }
    bool get(int pel, int row) const {
        const std::uint8_t b = bytes[static_cast<std::size_t>(row * rowBytes + pel / 8)];
        return ((b << (pel % 8)) & 0x80) != 0;
    }
    void set(int pel, int row, bool lit) {
        std::uint8_t& b = bytes[static_cast<std::size_t>(row * rowBytes + pel / 8)];
        const auto mask = static_cast<std::uint8_t>(0x80 >> (pel % 8));
        b = lit ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
    }
    // One pel laid as the drawing commands lay it; nothing outside the page.
    void lay(int pel, int row, int patternRow, int pattern, int mode) {
        if (!inside(pel, row)) return;
        set(pel, row, modelApply(mode, get(pel, row), modelPatternBit(pattern, patternRow, pel)));
    }
};

// The line walk from B to A over pels 0 … width − 1 and rows 0 … height − 1: the positions it
// plots, in order.
inline std::vector<Pel> referenceLine(Pel b, Pel a, int width, int height) {
    std::vector<Pel> pels;
    const int dx = a.first - b.first;
    const int dy = a.second - b.second;
    if (dx == 0 && dy == 0) return pels;
    const int cls = (dx == 0 || dy == 0) ? 0 : (std::abs(dy) <= std::abs(dx) ? 1 : 2);
    auto inside = [&](Pel p) {
        return p.first >= 0 && p.first < width && p.second >= 0 && p.second < height;
    };
    int e = 0;
    bool skip = false;
    Pel p = b;
    while (true) {
        if (skip) {
            skip = false;
        } else if (inside(p)) {
            pels.push_back(p);
        }
        bool yStep;
        if (dy == 0) {
            yStep = false;
        } else if (dx == 0) {
            yStep = true;
        } else if (e > 0) {
            yStep = true;
            e -= std::abs(dx);
            if (cls == 1) skip = true;
        } else {
            yStep = false;
            e += std::abs(dy);
            if (cls == 2) skip = true;
        }
        if (yStep) {
            p.second += dy >= 0 ? 1 : -1;
        } else {
            p.first += dx >= 0 ? 1 : -1;
        }
        if (!inside(p) || p == a) break;
    }
    return pels;
}

// drawLine on the model: passes shifted as the pen shifts them.
inline void modelDrawLine(PageModel& m, Pel a, Pel b, int penWidth, int pattern, int mode) {
    const int passes = penWidth < 1 ? 1 : penWidth;
    Pel shift;
    if (a.first / 8 == b.first / 8) {
        shift = {1, 0};
    } else if (a.second == b.second) {
        shift = {0, 1};
    } else if (b.second > a.second) {
        shift = {1, 1};
    } else {
        shift = {-1, -1};
    }
    for (int i = 0; i < passes; ++i) {
        const Pel from{b.first + i * shift.first, b.second + i * shift.second};
        const Pel to{a.first + i * shift.first, a.second + i * shift.second};
        for (const Pel& p : referenceLine(from, to, 8 * m.rowBytes, m.rows))
            m.lay(p.first, p.second, p.second, pattern, mode);
    }
}

// The quadrant walk of an ellipse with half axes a and b: its points (x, y), in order.
inline std::vector<Pel> referenceEllipseWalk(long long a, long long b) {
    std::vector<Pel> points;
    if (a == 0 || b == 0) return points;
    long long x = 0, y = b, t = 0, e1 = -a * a * (b - 1), e2 = b * b;
    while (true) {
        points.emplace_back(static_cast<int>(x), static_cast<int>(y));
        const long long p = std::llabs(t + e1);
        const long long q = std::llabs(t + e2);
        const long long r = std::llabs(t + e1 + e2);
        if (r <= p && r <= q) {
            y -= 1;
            x += 1;
            t += e1 + e2;
            e2 += b * b;
            e1 += a * a;
            if (y <= 0) break;
        } else if (p <= q) {
            y -= 1;
            t += e1;
            e1 += a * a;
            if (y <= 0) break;
        } else {
            x += 1;
            t += e2;
            e2 += b * b;
        }
    }
    points.emplace_back(static_cast<int>(x), static_cast<int>(y));
    // On along the centre row out to the side.
    while (x < a) points.emplace_back(static_cast<int>(++x), 0);
    return points;
}

// drawEllipse on the model: centre (cx, cy), size point (sx, sy), the k × k pen.
inline void modelDrawEllipse(PageModel& m, Pel c, Pel s, int penWidth, int pattern, int mode) {
    const int k = penWidth == 0 ? 1 : penWidth + 1;
    const int lo = -(k / 2);
    for (const Pel& q :
         referenceEllipseWalk(std::abs(s.first - c.first), std::abs(s.second - c.second))) {
        for (int i = lo; i < lo + k; ++i) {
            for (int j = lo; j < lo + k; ++j) {
                const int px = q.first + i;
                const int py = q.second + j;
                const Pel points[] = {{c.first + px, c.second + py},
                                      {c.first - px, c.second + py},
                                      {c.first + px, c.second - py},
                                      {c.first - px, c.second - py}};
                for (const Pel& p : points) {
                    // Outside the page by byte column or row: skipped.
                    if (p.first < 0 || p.first / 8 >= m.rowBytes) continue;
                    m.lay(p.first, p.second, py, pattern, mode);
                }
            }
        }
    }
}

inline PagePoint pagePoint(Pel p) {
    return {static_cast<std::int16_t>(p.first / 8), static_cast<std::int16_t>(p.first % 8),
            static_cast<std::int16_t>(p.second)};
}

// The pels in which two pages differ, as (pel, row).
inline std::vector<Pel> changedPels(const std::vector<std::uint8_t>& before,
                                    const std::vector<std::uint8_t>& after, int rowBytes) {
    std::vector<Pel> pels;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const std::uint8_t d = before[i] ^ after[i];
        for (int bit = 0; bit < 8; ++bit) {
            if ((d & (0x80 >> bit)) != 0)
                pels.emplace_back(
                    static_cast<int>(i % static_cast<std::size_t>(rowBytes)) * 8 + bit,
                    static_cast<int>(i / static_cast<std::size_t>(rowBytes)));
        }
    }
    return pels;
}

}  // namespace talven::test
