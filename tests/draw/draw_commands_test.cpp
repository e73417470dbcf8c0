// The DRAW commands with the pointer, driven by keys on a VGA screen: what they lay into the
// page, where they leave the anchor and the window marks, the prompts they show, and the
// rubber bands their pointer modes keep on the screen.

#include "draw/draw_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/system.h"
#include "display/refresh.h"
#include "display/view_bench.h"
#include "draw/draw_model.h"
#include "draw/ellipse_walk.h"

namespace talven {
namespace {

using test::Pel;
using test::ViewBench;

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kPgDn = 0x5100;
// A cursor key waiting behind the same key is a repeat and moves further: the moves below never
// put the same key twice in a row.

constexpr char kStartLine[] = "Move the pointer to the starting position";
constexpr char kEndLine[] = "Move the pointer to the ending position";
constexpr char kCentreLine[] = "Move the pointer to the center of ellipse";
constexpr char kSizeLine[] = " Move the pointer to size the ellipse";
constexpr char kEtchLine[] = " Move the pointer to the start of a line";

// A bench whose window starts 5 rows down and 2 bytes in, so that pointer (x, y) is page pel
// x + 16, row y + 5; the texts drawn are recorded.
struct DrawBench {
    ViewBench bench;
    std::vector<std::string> texts;

    DrawBench() {
        bench.placeWindow(5, 2);
        bench.system().machine.setScreenTextTrace(
            [this](int, int, std::span<const std::uint8_t> text) {
                texts.emplace_back(text.begin(), text.end());
            });
    }
    System& system() { return bench.system(); }
    void pointerAt(int x, int y) {
        system().pointer.pointerX = static_cast<std::int16_t>(x);
        system().pointer.pointerY = static_cast<std::int16_t>(y);
    }
    // How many drawn texts hold `line` (a framed panel's lines start with the frame).
    int shown(std::string_view line) const {
        return static_cast<int>(
            std::count_if(texts.begin(), texts.end(),
                          [&](const std::string& t) { return t.find(line) != std::string::npos; }));
    }
    Pel anchor() {
        const Range& r = system().pointer.range;
        return {r.startByte * 8 + r.startBit, r.startRow};
    }
};

std::vector<Pel> byRows(std::vector<Pel> pels) {
    std::sort(pels.begin(), pels.end(), [](const Pel& l, const Pel& r) {
        return std::pair(l.second, l.first) < std::pair(r.second, r.first);
    });
    pels.erase(std::unique(pels.begin(), pels.end()), pels.end());
    return pels;
}

std::vector<Pel> litPels(System& s) {
    const std::vector<std::uint8_t> page = test::readPage(s);
    return test::changedPels(std::vector<std::uint8_t>(page.size(), 0), page, s.page.rowBytes());
}

TEST(DrawLineCommand, ChainsSegmentsEachFromTheLastEndUntilEsc) {
    DrawBench d;
    d.pointerAt(100, 50);
    d.bench.keys({kEnter, kRight, kDown, kRight, kDown, kEnter, kPgDn, kEnter, kEsc});
    drawLineCommand(d.system());

    // Segment 1 from (132, 59) to the anchor (116, 55); segment 2 from (132, 75) to (132, 59).
    test::PageModel model = test::PageModel::of(d.system());
    std::fill(model.bytes.begin(), model.bytes.end(), std::uint8_t{0});
    test::modelDrawLine(model, {116, 55}, {132, 59}, 0, 0, 0);
    test::modelDrawLine(model, {132, 59}, {132, 75}, 0, 0, 0);
    EXPECT_EQ(test::changedPels(std::vector<std::uint8_t>(model.bytes.size(), 0), model.bytes, 128),
              litPels(d.system()));
    EXPECT_FALSE(litPels(d.system()).empty());

    const Range& r = d.system().pointer.range;
    EXPECT_EQ(d.anchor(), Pel(132, 75));
    // The first point's marks; the window parts of both marks follow the segments.
    EXPECT_EQ(r.lastStart.pointerX, 100);
    EXPECT_EQ(r.lastStart.pointerY, 50);
    EXPECT_EQ(r.lastStart.viewOffset, d.system().display.viewOffset);
    EXPECT_EQ(r.lastEnd.viewOffset, d.system().display.viewOffset);
    EXPECT_EQ(d.shown(kStartLine), 1);
    EXPECT_EQ(d.shown(kEndLine), 3);  // before each segment and before the Esc
}

TEST(DrawLineCommand, EscAtTheStartOrTheEndLeavesThePageAlone) {
    for (const std::vector<std::uint16_t>& keys :
         {std::vector<std::uint16_t>{kEsc}, std::vector<std::uint16_t>{kEnter, kRight, kEsc}}) {
        DrawBench d;
        d.pointerAt(100, 50);
        for (std::uint16_t k : keys) d.bench.keys({k});
        drawLineCommand(d.system());
        EXPECT_TRUE(litPels(d.system()).empty());
    }
}

// The outline of pels x0 … x1 × rows r0 … r1 without the pels listed.
std::vector<Pel> outline(int x0, int x1, int r0, int r1, const std::vector<Pel>& without) {
    std::vector<Pel> pels;
    for (int r = r0; r <= r1; ++r) {
        for (int x = x0; x <= x1; ++x) {
            const bool edge = r == r0 || r == r1 || x == x0 || x == x1;
            if (edge && std::find(without.begin(), without.end(), Pel(x, r)) == without.end())
                pels.emplace_back(x, r);
        }
    }
    return pels;
}

TEST(DrawBoxCommand, FourEdgesThatLeaveTheAnchorCornerOut) {
    struct Case {
        const char* what;
        int mode;
        std::vector<std::uint16_t> moves;
        std::vector<Pel> pels;
    };
    // The anchor is (116, 55); four Right and four Down put the pointer at (148, 63).
    const std::vector<std::uint16_t> moves = {kRight, kDown, kRight, kDown,
                                              kRight, kDown, kRight, kDown};
    const Case cases[] = {
        {"punch: the outline without the anchor", 0, moves, outline(116, 148, 55, 63, {{116, 55}})},
        // Two edges lay the pointer's corner, so exclusive-or takes it out again.
        {"xor: without the pointer's corner too", 1, moves,
         outline(116, 148, 55, 63, {{116, 55}, {148, 63}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawBench d;
        d.system().options.applyMode = static_cast<std::uint8_t>(c.mode);
        d.pointerAt(100, 50);
        d.bench.keys({kEnter});
        for (std::uint16_t k : c.moves) d.bench.keys({k});
        d.bench.keys({kEnter});
        drawBoxCommand(d.system());
        EXPECT_EQ(litPels(d.system()), byRows(c.pels));
        EXPECT_EQ(d.anchor(), Pel(148, 63));
        EXPECT_EQ(d.system().pointer.range.lastEnd.viewOffset, d.system().display.viewOffset);
        EXPECT_EQ(d.shown(kStartLine), 1);
        EXPECT_EQ(d.shown(kEndLine), 1);
    }
}

TEST(DrawEllipseCommand, DrawsAroundTheCentreToThePointerWithThePen) {
    DrawBench d;
    d.system().options.penWidth = 2;
    d.system().options.fillPattern = 2;
    d.pointerAt(200, 100);
    d.bench.keys({kEnter, kRight, kDown, kRight, kDown, kRight, kPgDn, kEnter});
    drawEllipseCommand(d.system());
    test::PageModel model = test::PageModel::of(d.system());
    std::fill(model.bytes.begin(), model.bytes.end(), std::uint8_t{0});
    test::modelDrawEllipse(model, {216, 105}, {240, 125}, 2, 2, 0);
    const std::vector<Pel> expected =
        test::changedPels(std::vector<std::uint8_t>(model.bytes.size(), 0), model.bytes, 128);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(litPels(d.system()), expected);
    EXPECT_EQ(d.shown(kCentreLine), 1);
    EXPECT_EQ(d.shown(kSizeLine), 1);
}

TEST(DrawPointCommand, DrawsAtEveryMoveUntilEnterThenStartsAgain) {
    DrawBench d;
    d.pointerAt(100, 50);
    // Start at (116, 55); right, down; Enter; a new start point one step right; right; Esc.
    d.bench.keys({kEnter, kRight, kDown, kEnter, kRight, kEnter, kRight, kEsc});
    drawPointCommand(d.system());
    test::PageModel model = test::PageModel::of(d.system());
    std::fill(model.bytes.begin(), model.bytes.end(), std::uint8_t{0});
    // Each move draws from the pointer to the anchor, which then moves to the pointer.
    test::modelDrawLine(model, {116, 55}, {124, 55}, 0, 0, 0);
    test::modelDrawLine(model, {124, 55}, {124, 57}, 0, 0, 0);
    test::modelDrawLine(model, {132, 57}, {140, 57}, 0, 0, 0);
    EXPECT_EQ(
        litPels(d.system()),
        test::changedPels(std::vector<std::uint8_t>(model.bytes.size(), 0), model.bytes, 128));
    EXPECT_EQ(d.anchor(), Pel(140, 57));
    EXPECT_EQ(d.shown(kEtchLine), 2);
}

// ---- The rubber bands.

std::vector<std::uint8_t> screen(ViewBench& bench) {
    std::vector<std::uint8_t> bytes(80 * 480);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = bench.planeByte(0, static_cast<std::uint16_t>(i));
    return bytes;
}

std::vector<Pel> screenChanges(const std::vector<std::uint8_t>& before, ViewBench& bench) {
    return test::changedPels(before, screen(bench), 80);
}

void setAnchor(System& s, Pel p) {
    Range& r = s.pointer.range;
    r.startByte = static_cast<std::int16_t>(p.first / 8);
    r.startBit = static_cast<std::int16_t>(p.first % 8);
    r.startRow = static_cast<std::int16_t>(p.second);
}

TEST(RubberBands, TheLineRunsFromThePointerToTheAnchorAndGoesWhenDrawnAgain) {
    struct Case {
        const char* what;
        Pel anchor;   // page
        Pel pointer;  // screen
    };
    // The window is 5 rows down and 2 bytes in: page (x, y) is screen (x − 16, y − 5).
    const Case cases[] = {
        {"both on the screen", {66, 25}, {200, 90}},
        {"the anchor above and left of the window: the band stops at the edge", {4, 0}, {30, 60}},
        {"the anchor below the screen", {300, 700}, {250, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawBench d;
        d.bench.fillPattern();
        refreshWindow(d.system());
        const std::vector<std::uint8_t> picture = screen(d.bench);
        const std::vector<std::uint8_t> page = test::readPage(d.system());
        setAnchor(d.system(), c.anchor);
        d.pointerAt(c.pointer.first, c.pointer.second);
        const KeyEvent key{};
        rubberLineHook(d.system(), key);
        const Pel a{c.anchor.first - 16, c.anchor.second - 5};
        const std::vector<Pel> band = byRows(test::referenceLine(c.pointer, a, 640, 480));
        EXPECT_FALSE(band.empty());
        EXPECT_EQ(screenChanges(picture, d.bench), band);
        // The next key takes it off before drawing the new one.
        d.pointerAt(c.pointer.first + 9, c.pointer.second + 3);
        rubberLineHook(d.system(), key);
        EXPECT_EQ(
            screenChanges(picture, d.bench),
            byRows(test::referenceLine({c.pointer.first + 9, c.pointer.second + 3}, a, 640, 480)));
        // On the anchor: no band at all.
        d.pointerAt(a.first, a.second);
        rubberLineHook(d.system(), key);
        EXPECT_EQ(screenChanges(picture, d.bench), std::vector<Pel>{});
        EXPECT_EQ(test::readPage(d.system()), page);  // the screen only
    }
}

TEST(RubberBands, TheEllipseShowsEachPointOnceAndNothingOnTheTopLine) {
    DrawBench d;
    d.bench.fillPattern();
    refreshWindow(d.system());
    const std::vector<std::uint8_t> picture = screen(d.bench);
    const std::vector<std::uint8_t> page = test::readPage(d.system());
    // Centre at screen (300, 40), size point 60 pels right and 40 lines down: the top of the
    // ellipse is on screen line 0.
    setAnchor(d.system(), {316, 45});
    d.pointerAt(360, 80);
    const KeyEvent key{};
    rubberEllipseHook(d.system(), key);
    std::set<Pel> expected;
    for (const Pel& q : test::referenceEllipseWalk(60, 40)) {
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                const Pel p{300 + sx * q.first, 40 + sy * q.second};
                if (p.second > 0 && p.second < 480 && p.first >= 0 && p.first < 640)
                    expected.insert(p);
            }
        }
    }
    EXPECT_EQ(screenChanges(picture, d.bench), byRows({expected.begin(), expected.end()}));
    // On the centre's row: nothing left on the screen. The page is never touched.
    d.pointerAt(360, 40);
    rubberEllipseHook(d.system(), key);
    EXPECT_EQ(screenChanges(picture, d.bench), std::vector<Pel>{});
    EXPECT_EQ(test::readPage(d.system()), page);
}

TEST(RubberBands, EtchDrawsThePageLineShowsItAndMovesTheAnchor) {
    DrawBench d;
    refreshWindow(d.system());
    const std::vector<std::uint8_t> picture = screen(d.bench);
    setAnchor(d.system(), {116, 55});
    d.pointerAt(130, 70);  // page (146, 75)
    const KeyEvent key{};
    etchHook(d.system(), key);
    const std::vector<Pel> line = byRows(test::referenceLine({146, 75}, {116, 55}, 1024, 768));
    EXPECT_EQ(litPels(d.system()), line);
    std::vector<Pel> onScreen;
    for (const Pel& p : line) onScreen.emplace_back(p.first - 16, p.second - 5);
    EXPECT_EQ(screenChanges(picture, d.bench), onScreen);
    EXPECT_EQ(d.anchor(), Pel(146, 75));
}

}  // namespace
}  // namespace talven
