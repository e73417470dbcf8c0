#pragma once
// Independent models of the neighbourhood filters, written pel by pel from their definitions
// on a plain 2-D picture of booleans, the pictures that make their faults visible, and a page
// to run them on.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "alter/alter_page.h"
#include "alter/filters.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "support/test_system.h"

namespace talven::test::neighbourhood {

// A picture as pels, row after row; true for a set (white) pel.
struct Pels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> at;  // 0 or 1

    Pels(int w, int h)
        : width(w), height(h), at(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

    bool get(int x, int y) const {
        return at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)] != 0;
    }
    // Outside the picture: false.
    bool black(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return get(x, y);
    }
    // Outside the picture: the nearest edge pel.
    bool nearest(int x, int y) const {
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        return get(x, y);
    }
    void set(int x, int y, bool v) {
        at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x)] = v ? 1 : 0;
    }
};

// A range in bytes and rows.
struct Box {
    int left = 0;
    int width = 0;
    int top = 0;
    int height = 0;
};

inline int weightedCount(const Pels& p, int x, int y) {
    if (x > 0 && y > 0 && x + 1 < p.width && y + 1 < p.height) {
        const auto w = static_cast<std::size_t>(p.width);
        const std::uint8_t* b =
            p.at.data() + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
        const std::uint8_t* a = b - w;
        const std::uint8_t* d = b + w;
        return a[-1] + a[0] + a[1] + b[-1] + b[1] + d[-1] + d[0] + d[1] + 3 * b[0];
    }
    int c = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            c += p.black(x + dx, y + dy) ? 1 : 0;
        }
    }
    return c + (p.black(x, y) ? 3 : 0);
}

// The new pels of row `y` of the range `box`, decided from `before` alone (pel `box.left * 8`
// first).
inline std::vector<bool> modelRow(const Pels& before, NeighbourhoodFilter filter, Box box, int y) {
    std::vector<bool> out;
    int sum = 0;  // BLUR's running sum, from the range's left end
    for (int x = box.left * 8; x < (box.left + box.width) * 8; ++x) {
        const bool pel = before.black(x, y);
        const int c = weightedCount(before, x, y);
        const bool even = x % 8 % 2 == 0;
        bool v = false;
        switch (filter) {
            case NeighbourhoodFilter::Contrast:
                v = c >= 6;
                break;
            case NeighbourhoodFilter::Smooth:
                v = c <= 2 ? false : c >= 9 ? true : c <= 5 ? even : !even;
                break;
            case NeighbourhoodFilter::Blur:
                sum += c;
                v = sum >= 6;
                if (v) sum -= 11;
                break;
            case NeighbourhoodFilter::Wash:
                v = c <= 3 ? false : c >= 8 ? true : pel ? c >= 6 : c == 7;
                break;
            case NeighbourhoodFilter::Unstep:
                v = c == 5 ? true : c == 6 ? false : pel;
                break;
            case NeighbourhoodFilter::Edge: {
                auto b = [&](int dx) { return before.black(x + dx, y + 1); };
                v = pel != b(0) || pel != b(1) || pel != b(-1);
                break;
            }
            case NeighbourhoodFilter::Erode:
            case NeighbourhoodFilter::Depos: {
                const bool n[6] = {before.nearest(x, y),         before.nearest(x - 1, y),
                                   before.nearest(x + 1, y),     before.nearest(x, y + 1),
                                   before.nearest(x - 1, y + 1), before.nearest(x + 1, y + 1)};
                const bool erode = filter == NeighbourhoodFilter::Erode;
                v = erode;
                for (bool b : n) v = erode ? (v && b) : (v || b);
                break;
            }
        }
        out.push_back(v);
    }
    return out;
}

// The whole picture after the filter on `box`.
inline Pels modelFilter(const Pels& before, NeighbourhoodFilter filter, Box box) {
    Pels after = before;
    for (int y = box.top; y < box.top + box.height; ++y) {
        const std::vector<bool> row = modelRow(before, filter, box, y);
        for (std::size_t i = 0; i < row.size(); ++i)
            after.set(box.left * 8 + static_cast<int>(i), y, row[i]);
    }
    return after;
}

inline std::uint32_t nextRandom(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Noise in which about `sixteenths` of 16 pels are set.
inline Pels noise(int width, int height, int sixteenths, std::uint32_t seed) {
    Pels p(width, height);
    std::uint32_t s = seed * 2654435761u + 7u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            p.set(x, y, static_cast<int>(nextRandom(s) >> 28) < sixteenths);
    }
    return p;
}

inline void fillRect(Pels& p, int x0, int y0, int x1, int y1, bool v) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) p.set(x, y, v);
    }
}

// Shapes on black: isolated pels, one- and two-pel lines in three directions, solid blocks
// with holes, a staircase, repeated every 64 rows and shifted by 3 pels each time so that
// they fall on every place within a byte.
inline Pels shapes(int width, int height) {
    Pels p(width, height);
    for (int y0 = 0; y0 + 64 <= height; y0 += 64) {
        for (int x0 = (y0 / 64 * 3) % 16; x0 + 120 <= width; x0 += 120) {
            p.set(x0 + 2, y0 + 2, true);  // isolated pel
            p.set(x0 + 7, y0 + 5, true);  // a pair
            p.set(x0 + 8, y0 + 5, true);
            fillRect(p, x0, y0 + 10, x0 + 40, y0 + 11, true);               // thin line
            fillRect(p, x0, y0 + 14, x0 + 40, y0 + 16, true);               // two pels thick
            fillRect(p, x0 + 45, y0, x0 + 46, y0 + 30, true);               // vertical line
            for (int i = 0; i < 20; ++i) p.set(x0 + 50 + i, y0 + i, true);  // diagonal
            fillRect(p, x0 + 75, y0 + 3, x0 + 105, y0 + 30, true);          // solid block
            p.set(x0 + 85, y0 + 12, false);                                 // a hole in it
            fillRect(p, x0 + 95, y0 + 20, x0 + 97, y0 + 22, false);         // a bigger hole
            for (int i = 0; i < 8; ++i)                                     // staircase
                fillRect(p, x0 + 4 * i, y0 + 34 + 2 * i, x0 + 40, y0 + 36 + 2 * i, true);
        }
    }
    return p;
}

// A page of conventional bands of 128-byte rows (three: 768 rows) and, with EMS, two bands more
// seen through the page frame (rows 768 to 1279), with the work area's I/O buffer in place.
class FilterPage {
public:
    explicit FilterPage(bool ems = true, int blocks = 3)
        : system_(alter_test::pageOptions(blocks, ems ? 64 : 0, 128)), io_(kIoBufferBytes, 0x5A) {
        if (ems) system_.allocateEms(64);
        system_.system().start.ioBuffer = io_;
    }

    System& system() { return system_.system(); }
    int pelWidth() { return system_.page().rowBytes() * 8; }
    int rows() { return system_.page().pageRows; }

    // The page row `y` through the page store's primary cursor.
    std::uint8_t* row(int y) {
        PageStore& page = system_.page();
        page.primaryBand = static_cast<std::int16_t>(y / page.rowsPerBand());
        return page.mapPrimary() + (y % page.rowsPerBand()) * page.rowBytes();
    }

    // Writes the picture into the page and keeps its bytes for restore().
    void put(const Pels& pels) {
        const int rowBytes = system_.page().rowBytes();
        saved_.assign(static_cast<std::size_t>(rows() * rowBytes), 0);
        for (int y = 0; y < rows(); ++y) {
            for (int x = 0; x < pels.width; ++x) {
                if (pels.black(x, y))
                    saved_[static_cast<std::size_t>(y * rowBytes + x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        restore();
    }
    void restore() {
        const auto rowBytes = static_cast<std::size_t>(system_.page().rowBytes());
        for (int y = 0; y < rows(); ++y)
            std::memcpy(row(y), saved_.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    // Whether row `y` is as put() wrote it.
    bool unchanged(int y) {
        const auto rowBytes = static_cast<std::size_t>(system_.page().rowBytes());
        return std::memcmp(row(y), saved_.data() + static_cast<std::size_t>(y) * rowBytes,
                           rowBytes) == 0;
    }
    bool pel(int x, int y) { return (row(y)[x / 8] >> (7 - x % 8)) & 1; }
    Pels get() {
        Pels out(pelWidth(), rows());
        for (int y = 0; y < rows(); ++y) {
            for (int x = 0; x < out.width; ++x) out.set(x, y, pel(x, y));
        }
        return out;
    }

    // The range as the selection leaves it for `box`: a box that reaches the page's last byte
    // column ends at that byte with its bit 1.
    void select(Box box) {
        const int rowBytes = system_.page().rowBytes();
        const bool toEdge = box.left + box.width == rowBytes;
        Range& r = system().pointer.range;
        r.startByte = static_cast<std::int16_t>(box.left);
        r.startBit = 3;
        r.startRow = static_cast<std::int16_t>(box.top);
        r.endByte = static_cast<std::int16_t>(toEdge ? rowBytes - 1 : box.left + box.width);
        r.endBit = static_cast<std::int16_t>(toEdge ? 1 : 0);
        r.endRow = static_cast<std::int16_t>(box.top + box.height);
    }

    // Runs the filter on `box` of the picture last put (restored first) and expects the
    // model's rows in the box and every other row unchanged.
    void expectModel(const Pels& before, NeighbourhoodFilter filter, Box box) {
        restore();
        select(box);
        runOnRange(system(), filterOp(filter));
        int wrong = 0;
        for (int y = 0; y < rows() && wrong < 5; ++y) {
            if (y < box.top || y >= box.top + box.height) {
                if (!unchanged(y)) {
                    ADD_FAILURE() << "row " << y << " outside the range changed";
                    ++wrong;
                }
                continue;
            }
            const std::vector<bool> expected = modelRow(before, filter, box, y);
            for (int x = 0; x < pelWidth() && wrong < 5; ++x) {
                const int i = x - box.left * 8;
                const bool want = i >= 0 && i < static_cast<int>(expected.size())
                                      ? expected[static_cast<std::size_t>(i)]
                                      : before.get(x, y);
                if (pel(x, y) != want) {
                    ADD_FAILURE() << "pel " << x << ", row " << y << " is " << !want;
                    ++wrong;
                }
            }
        }
    }

private:
    TestSystem system_;
    std::vector<std::uint8_t> io_;
    std::vector<std::uint8_t> saved_;
};

// The ranges every filter is checked on (128-byte rows, three conventional bands of 256 rows
// and two EMS bands).
struct BoxCase {
    const char* what;
    Box box;
};
inline constexpr BoxCase kFilterBoxes[] = {
    {"odd width across the first band boundary", {5, 13, 250, 12}},
    {"the page's top-left corner", {0, 9, 0, 6}},
    {"up to the page's right edge", {119, 9, 100, 7}},
    {"one byte by one row", {40, 1, 300, 1}},
    {"from the conventional bands into EMS", {60, 17, 760, 14}},
    {"across the two EMS bands", {3, 24, 1020, 8}},
    {"down to the row above the page's last", {100, 20, 1270, 9}},
};

inline const char* filterName(NeighbourhoodFilter f) {
    constexpr const char* kNames[] = {"CONTRAST", "SMOOTH", "BLUR",  "WASH",
                                      "UNSTEP",   "EDGE",   "ERODE", "DEPOS"};
    return kNames[static_cast<int>(f)];
}

// Each filter on each picture, on every range of kFilterBoxes: the model's rows in the range,
// every other row unchanged.
inline void expectModelOnEveryBox(FilterPage& page, std::span<const NeighbourhoodFilter> filters,
                                  std::span<const Pels> pictures) {
    for (NeighbourhoodFilter f : filters) {
        for (std::size_t p = 0; p < pictures.size(); ++p) {
            page.put(pictures[p]);
            for (const BoxCase& c : kFilterBoxes) {
                SCOPED_TRACE(testing::Message()
                             << filterName(f) << ", " << c.what << ", picture " << p);
                page.expectModel(pictures[p], f, c.box);
            }
        }
    }
}

// Each filter on the whole page as F2 chooses it, on two conventional bands (512 rows) of
// noise: the last byte column and the last row stay outside the range.
inline void expectModelOnTheWholePage(std::span<const NeighbourhoodFilter> filters, int sixteenths,
                                      std::uint32_t seed) {
    FilterPage page(false, 2);
    const Pels picture = noise(page.pelWidth(), page.rows(), sixteenths, seed);
    const Box whole{0, 127, 0, page.rows() - 1};
    for (NeighbourhoodFilter f : filters) {
        SCOPED_TRACE(filterName(f));
        page.put(picture);
        page.expectModel(picture, f, whole);
    }
}

}  // namespace talven::test::neighbourhood
