#include "draw/lotus_pic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "draw/line_walk.h"
#include "draw/plot.h"
#include "draw/window_area.h"

namespace talven {

namespace {

constexpr std::array<std::uint8_t, kLotusPicHeaderBytes> kOpening = {
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
    0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06,
};

// The coordinate space: x 0 … 3,199 across, y 0 … 2,310 upwards.
constexpr std::int64_t kSpanX = 3200;
constexpr std::int64_t kSpanY = 2311;

constexpr std::uint8_t kMove = 0xA0;
constexpr std::uint8_t kLine = 0xA2;
constexpr std::uint8_t kPolyline = 0x30;
constexpr std::uint8_t kLastPolyline = 0xD0;
constexpr std::uint8_t kColour = 0xA7;
constexpr std::uint8_t kText = 0xA8;
constexpr std::uint8_t kTextSize = 0xAC;
constexpr std::uint8_t kPenFirst = 0xB0;
constexpr std::uint8_t kPenLast = 0xBF;
constexpr std::size_t kTextSizeBytes = 4;
// Commands between two keyboard polls.
constexpr unsigned kPollCommands = 64;

class CommandStream {
public:
    explicit CommandStream(System& system) : system_(system) {}
    std::optional<std::uint8_t> byte() {
        const std::optional<std::uint8_t> b = readByte(system_, window_);
        if (b) ++taken_;
        return b;
    }
    std::optional<std::uint16_t> word() {
        const auto high = byte();
        const auto low = byte();
        if (!high || !low) return std::nullopt;
        return static_cast<std::uint16_t>(*high << 8 | *low);
    }
    bool skip(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!byte()) return false;
        }
        return true;
    }
    // Bytes taken since the last call.
    std::uint32_t takenSinceLast() { return std::exchange(taken_, 0); }

private:
    System& system_;
    ByteWindow window_;
    std::uint32_t taken_ = 0;
};

// A position in the window: pels from its left edge, rows from its top, in 64 bits so that
// nothing a file holds can overflow.
struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Floor division for a positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One pel per plot into the window's part of the page.
class WindowPlotter {
public:
    WindowPlotter(System& system, const WindowArea& area)
        : view_(system.page, BandCursor::Primary),
          ink_(currentInk(system)),
          area_(area),
          rowBytes_(system.page.rowBytes()),
          rowsPerBand_(system.page.rowsPerBand()) {}

    // (pel, row) from the window's top-left corner; the walk keeps them inside the window.
    void plot(std::int32_t pel, std::int32_t row) {
        const std::int32_t x = area_.leftPel() + pel;
        const std::int32_t r = area_.topRow + row;
        if (!area_.contains(x, r)) return;
        std::uint8_t* band = view_.band(r / rowsPerBand_);
        plotPel(band[(r % rowsPerBand_) * rowBytes_ + (x >> 3)], x, r, ink_);
    }
    void stepRow(std::int32_t) {}

private:
    BandView view_;
    Ink ink_;
    WindowArea area_;
    std::int32_t rowBytes_;
    std::int32_t rowsPerBand_;
};

class LotusDrawing {
public:
    LotusDrawing(System& system, const WindowArea& area)
        : system_(system), area_(area), plotter_(system, area) {}

    // The window position of file coordinates (x, y).
    Point scaled(std::uint16_t x, std::uint16_t y) const {
        return {floorDiv(std::int64_t{x} * area_.widthPels(), kSpanX),
                floorDiv((kSpanY - 1 - std::int64_t{y}) * area_.heightRows, kSpanY)};
    }

    void moveTo(Point p) { at_ = p; }

    // The page line from the new point (B) to the current position (A), as DRAW LINE chains
    // its segments: the current position itself is left to the segment before.
    void lineTo(Point p) {
        drawSegment(p, at_);
        at_ = p;
        progressTick(system_);
    }

private:
    bool inside(Point p) const {
        return p.x >= 0 && p.x < area_.widthPels() && p.y >= 0 && p.y < area_.heightRows;
    }

    static WalkPoint walkPoint(Point p) {
        return {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
    }

    void drawSegment(Point b, Point a) {
        const WalkArea window{area_.widthPels(), area_.heightRows};
        // A walk from a B inside the window stops at its edge by itself.
        if (inside(b)) {
            walkLine(walkPoint(b), walkPoint(a), window, plotter_);
            return;
        }
        // A B outside is moved to where the line enters the window; when A lies outside too,
        // the walk ends where the line leaves, and that pel is drawn as well, as the line goes
        // on past it.
        const std::optional<std::pair<Point, Point>> cut = clip(b, a);
        if (!cut) return;
        const auto [from, to] = *cut;
        walkLine(walkPoint(from), walkPoint(inside(a) ? a : to), window, plotter_);
        if (!inside(a)) {
            plotter_.plot(static_cast<std::int32_t>(to.x), static_cast<std::int32_t>(to.y));
        }
    }

    // The part of the segment from b to a inside the window (Liang and Barsky), its ends rounded
    // to pels inside the window; nothing when the line misses it.
    std::optional<std::pair<Point, Point>> clip(Point b, Point a) const {
        const auto dx = static_cast<double>(a.x - b.x);
        const auto dy = static_cast<double>(a.y - b.y);
        const double right = static_cast<double>(area_.widthPels() - 1);
        const double bottom = static_cast<double>(area_.heightRows - 1);
        const auto bx = static_cast<double>(b.x);
        const auto by = static_cast<double>(b.y);
        double t0 = 0;
        double t1 = 1;
        const std::array<std::pair<double, double>, 4> edges = {{
            {-dx, bx},
            {dx, right - bx},
            {-dy, by},
            {dy, bottom - by},
        }};
        for (const auto& [p, q] : edges) {
            if (p == 0) {
                if (q < 0) return std::nullopt;
                continue;
            }
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return std::nullopt;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return std::nullopt;
                t1 = std::min(t1, r);
            }
        }
        auto at = [&](double t) {
            return Point{
                std::clamp<std::int64_t>(std::llround(bx + t * dx), 0, area_.widthPels() - 1),
                std::clamp<std::int64_t>(std::llround(by + t * dy), 0, area_.heightRows - 1)};
        };
        return std::pair{at(t0), at(t1)};
    }

    System& system_;
    WindowArea area_;
    WindowPlotter plotter_;
    Point at_;
};

// n points: the first is moved to, a line is drawn to each of the others. False when the file
// ends inside.
bool polyline(CommandStream& in, LotusDrawing& drawing) {
    const std::optional<std::uint16_t> count = in.word();
    if (!count) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto x = in.word();
        const auto y = in.word();
        if (!x || !y) return false;
        const Point p = drawing.scaled(*x, *y);
        if (i == 0) {
            drawing.moveTo(p);
        } else {
            drawing.lineTo(p);
        }
    }
    return true;
}

// One command; false when it ends the picture.
bool drawCommand(CommandStream& in, LotusDrawing& drawing, std::uint8_t command) {
    switch (command) {
        case kMove:
        case kLine: {
            const auto x = in.word();
            const auto y = in.word();
            if (!x || !y) return false;
            const Point p = drawing.scaled(*x, *y);
            if (command == kMove) {
                drawing.moveTo(p);
            } else {
                drawing.lineTo(p);
            }
            return true;
        }
        case kPolyline:
            return polyline(in, drawing);
        case kLastPolyline:
            polyline(in, drawing);
            return false;
        case kColour:
            return in.skip(1);
        case kText: {
            if (!in.skip(1)) return false;
            for (;;) {
                const auto c = in.byte();
                if (!c) return false;
                if (*c == 0) return true;
            }
        }
        case kTextSize:
            return in.skip(kTextSizeBytes);
        default:
            // Pens (the low nibble numbers them) all draw in the page's one colour.
            return command >= kPenFirst && command <= kPenLast;
    }
}

}  // namespace

bool looksLikeLotusPic(std::span<const std::uint8_t> head) {
    return head.size() >= kOpening.size() &&
           std::equal(kOpening.begin(), kOpening.end(), head.begin());
}

bool lotusPicReadHeader(System& system) {
    if (!looksLikeLotusPic(
            std::span<const std::uint8_t>(headerBytes(system)).first(kLotusPicHeaderBytes))) {
        return false;
    }
    CodecState& codec = system.codec;
    codec.fileWidth = static_cast<std::uint16_t>(kSpanX);
    codec.fileRowBytes = static_cast<std::uint16_t>(kSpanX / 8);
    codec.fileRows = static_cast<std::uint16_t>(kSpanY);
    return true;
}

std::optional<std::uint16_t> lotusPicReadBody(System& system) {
    const WindowArea area = transferWindowArea(system);
    if (area.empty() || !seek(system, kLotusPicHeaderBytes)) return std::nullopt;
    CommandStream in(system);
    LotusDrawing drawing(system, area);
    for (unsigned commands = 1;; ++commands) {
        const std::optional<std::uint8_t> command = in.byte();
        if (!command || !drawCommand(in, drawing, *command)) break;
        if (commands % kPollCommands == 0 && !pollTransfer(system, in.takenSinceLast())) break;
    }
    system.codec.window.state = WindowState::Finished;
    return std::nullopt;
}

}  // namespace talven
