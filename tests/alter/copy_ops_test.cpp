// COPY, OVERLAY and INLAY: the laying down against a model that reads the unchanged source,
// and the whole placement driven with keys through the pointer and the moving outline.

#include "alter/copy_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

#include "alter/filter_model.h"
#include "core/system.h"
#include "display/view_bench.h"

namespace talven {
namespace {

using test::ViewBench;
using test::neighbourhood::FilterPage;

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kPgUp = 0x4900;
constexpr std::uint16_t kDel = 0x5300;

// The page as rows of bytes, through the page store's primary cursor.
struct Bytes {
    int rowBytes = 0;
    int rows = 0;
    std::vector<std::uint8_t> at;

    std::uint8_t& operator()(int row, int column) {
        return at[static_cast<std::size_t>(row * rowBytes + column)];
    }
    bool operator==(const Bytes&) const = default;
};

std::uint8_t* pageRow(System& system, int row) {
    PageStore& page = system.page;
    page.primaryBand = static_cast<std::int16_t>(row / page.rowsPerBand());
    return page.mapPrimary() + (row % page.rowsPerBand()) * page.rowBytes();
}

Bytes readBytes(System& system) {
    Bytes b{system.page.rowBytes(), system.page.pageRows, {}};
    b.at.resize(static_cast<std::size_t>(b.rowBytes * b.rows));
    for (int r = 0; r < b.rows; ++r)
        std::memcpy(&b(r, 0), pageRow(system, r), static_cast<std::size_t>(b.rowBytes));
    return b;
}

// Bytes that differ from row to row and from column to column.
Bytes fillBytes(System& system, std::uint32_t seed) {
    std::uint32_t s = seed * 2654435761u + 99u;
    for (int r = 0; r < system.page.pageRows; ++r) {
        std::uint8_t* row = pageRow(system, r);
        for (int c = 0; c < system.page.rowBytes(); ++c)
            row[c] = static_cast<std::uint8_t>(test::neighbourhood::nextRandom(s) >> 11);
    }
    return readBytes(system);
}

// The placement as defined: every destination byte combined with the source byte at the same
// place in the unchanged picture, width bytes by height rows (at least one), wherever both lie
// on the page.
Bytes model(Bytes before, CombineMode mode, CopyRect s, CopyRect d) {
    const Bytes source = before;
    auto onPage = [&](int row, int column) {
        return row >= 0 && row < before.rows && column >= 0 && column < before.rowBytes;
    };
    for (int r = 0; r < std::max(d.height, 1); ++r) {
        for (int k = 0; k < d.width; ++k) {
            if (!onPage(d.top + r, d.left + k) || !onPage(s.top + r, s.left + k)) continue;
            std::uint8_t& to = before(d.top + r, d.left + k);
            const std::uint8_t from =
                source.at[static_cast<std::size_t>((s.top + r) * before.rowBytes + s.left + k)];
            to = mode == CombineMode::Copy      ? from
                 : mode == CombineMode::Overlay ? static_cast<std::uint8_t>(to | from)
                                                : static_cast<std::uint8_t>(to ^ from);
        }
    }
    return before;
}

int blipsHeard(System& system) {
    int n = 0;
    for (const platform::ToneEvent& e : system.machine.speaker().takeEvents())
        n += e.frequencyHz == 750 ? 1 : 0;
    return n;
}

TEST(LayDown, EqualsTheUnchangedSourceLaidDownWhateverTheOverlap) {
    struct Case {
        const char* what;
        CombineMode mode;
        CopyRect source, dest;
    };
    const Case cases[] = {
        {"copy one row down", CombineMode::Copy, {3, 100, 10, 20}, {3, 101, 10, 20}},
        {"copy one row up", CombineMode::Copy, {3, 100, 10, 20}, {3, 99, 10, 20}},
        {"copy one byte left", CombineMode::Copy, {3, 100, 10, 20}, {2, 100, 10, 20}},
        {"copy one byte right", CombineMode::Copy, {3, 100, 10, 20}, {4, 100, 10, 20}},
        {"copy down and left", CombineMode::Copy, {3, 100, 10, 20}, {2, 103, 10, 20}},
        {"copy up and right", CombineMode::Copy, {3, 100, 10, 20}, {5, 98, 10, 20}},
        {"copy across bands into EMS", CombineMode::Copy, {10, 740, 12, 40}, {11, 755, 12, 40}},
        {"copy from EMS back up", CombineMode::Copy, {0, 1000, 128, 30}, {0, 990, 128, 30}},
        {"overlay one byte right", CombineMode::Overlay, {3, 100, 10, 5}, {4, 100, 10, 5}},
        {"overlay one byte left", CombineMode::Overlay, {3, 100, 10, 5}, {2, 100, 10, 5}},
        {"overlay one row down", CombineMode::Overlay, {3, 100, 10, 5}, {3, 101, 10, 5}},
        {"inlay one byte right", CombineMode::Inlay, {3, 100, 10, 5}, {4, 100, 10, 5}},
        {"inlay one row up", CombineMode::Inlay, {3, 100, 10, 5}, {3, 99, 10, 5}},
        {"inlay across the EMS bands", CombineMode::Inlay, {30, 1010, 50, 30}, {60, 1020, 50, 30}},
        {"a height of 0 lays one row", CombineMode::Copy, {3, 100, 10, 0}, {20, 200, 10, 0}},
        {"cut at the page's right edge", CombineMode::Copy, {3, 100, 10, 5}, {124, 10, 10, 5}},
        {"cut at the page's end", CombineMode::Inlay, {3, 100, 4, 10}, {0, 1275, 4, 10}},
        {"width 0 lays nothing", CombineMode::Copy, {3, 100, 0, 5}, {50, 50, 0, 5}},
        {"cut above the page's top", CombineMode::Copy, {3, 100, 6, 10}, {3, -4, 6, 10}},
        {"a source from above the page's top",
         CombineMode::Overlay,
         {3, -3, 6, 10},
         {9, 40, 6, 10}},
        {"cut left of the page", CombineMode::Inlay, {-2, 100, 6, 10}, {7, 30, 6, 10}},
    };
    FilterPage page;
    System& system = page.system();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = fillBytes(system, 7);
        EXPECT_TRUE(layDown(system, c.mode, c.source, c.dest));
        EXPECT_TRUE(readBytes(system) == model(before, c.mode, c.source, c.dest));
    }
}

TEST(LayDown, OverlayOntoItselfKeepsTheRangeAndInlayClearsIt) {
    FilterPage page;
    System& system = page.system();
    const CopyRect range{5, 250, 9, 12};
    const Bytes before = fillBytes(system, 3);
    layDown(system, CombineMode::Overlay, range, range);
    EXPECT_TRUE(readBytes(system) == before);
    layDown(system, CombineMode::Inlay, range, range);
    Bytes cleared = before;
    for (int r = 0; r < 12; ++r) {
        for (int k = 0; k < 9; ++k) cleared(250 + r, 5 + k) = 0;
    }
    EXPECT_TRUE(readBytes(system) == cleared);
}

TEST(LayDown, ANegativeSizeChangesNothingAndBlipsThreeTimes) {
    FilterPage page;
    System& system = page.system();
    const Bytes before = fillBytes(system, 5);
    blipsHeard(system);
    EXPECT_FALSE(layDown(system, CombineMode::Copy, {3, 10, 4, 4}, {3, 40, 4, -2}));
    EXPECT_EQ(blipsHeard(system), 3);
    EXPECT_FALSE(layDown(system, CombineMode::Inlay, {3, 10, 4, 4}, {3, 40, -1, 4}));
    EXPECT_EQ(blipsHeard(system), 3);
    EXPECT_TRUE(readBytes(system) == before);
}

TEST(LayDown, TicksTheProgressMarkEverySixteenRows) {
    FilterPage page;
    System& system = page.system();
    system.start.progressPhase = 4;
    layDown(system, CombineMode::Copy, {0, 0, 4, 40}, {10, 100, 4, 40});
    EXPECT_EQ(system.start.progressPhase, 2);  // reset, then rows 16 and 32
    layDown(system, CombineMode::Copy, {0, 0, 4, 15}, {10, 100, 4, 15});
    EXPECT_EQ(system.start.progressPhase, 0);
}

// A screen of the VGA bench; the pointer starts at pel 16, line 10, on the page's top-left.
// The same key twice in a row would be read as one repeated key, which moves further, so the
// moves alternate.
struct Placement {
    ViewBench bench;
    // Keys still to come: the BIOS buffer holds 15, so they go in as the system waits for them.
    std::deque<std::uint16_t> queue;

    explicit Placement(int blocks = 3, std::uint16_t rowBytes = 128) : bench(blocks, rowBytes) {
        bench.system().pointer.pointerX = 16;
        bench.system().pointer.pointerY = 10;
        bench.system().machine.input().setIdleHook([this](std::uint64_t) {
            if (queue.empty()) throw test::NothingToRead{};
            for (int i = 0; i < 15 && !queue.empty(); ++i) {
                bench.system().machine.keyboard().push(queue.front());
                queue.pop_front();
            }
        });
    }
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    System& system() { return bench.system(); }
    void keys(std::initializer_list<std::uint16_t> codes) {
        queue.insert(queue.end(), codes.begin(), codes.end());
    }
    // From the pointer at pel 16, line 10: the range of bytes 2 … 4, rows 10 … 15.
    void chooseRange() { keys({kEnter, kRight, kDown, kRight, kDown, kRight, kDown, kEnter}); }
};

constexpr CopyRect kChosen{2, 10, 3, 6};

TEST(CopyWithKeys, PlacesCopyAfterCopyEachFromTheLastAndEscKeepsThem) {
    Placement p;
    const Bytes before = fillBytes(p.system(), 11);
    p.chooseRange();
    // One byte right and four rows down (overlapping the range), then from there one byte
    // further right in the same rows.
    p.keys({kDown, kRight, kDown, kEnter});
    p.keys({kRight, kEnter});
    p.keys({kDown, kEsc});
    EXPECT_EQ(alterCopy(p.system()), AlterEnd::Done);
    const Bytes first = model(before, CombineMode::Copy, kChosen, {3, 14, 3, 6});
    EXPECT_TRUE(readBytes(p.system()) ==
                model(first, CombineMode::Copy, {3, 14, 3, 6}, {4, 14, 3, 6}));
    EXPECT_FALSE(p.system().pointer.range.floating);
}

TEST(OverlayAndInlayWithKeys, OntoItselfKeepOrClearTheRange) {
    for (CombineMode mode : {CombineMode::Overlay, CombineMode::Inlay}) {
        Placement p;
        const Bytes before = fillBytes(p.system(), 12);
        p.chooseRange();
        p.keys({kEnter});
        EXPECT_EQ(mode == CombineMode::Overlay ? alterOverlay(p.system()) : alterInlay(p.system()),
                  AlterEnd::Done);
        EXPECT_TRUE(readBytes(p.system()) == model(before, mode, kChosen, kChosen));
    }
}

TEST(OverlayWithKeys, DelStretchesTheOutlineFromItsFixedCorner) {
    Placement p;
    const Bytes before = fillBytes(p.system(), 13);
    // At the placement Del lets the pointer stretch the outline against its corner at byte 5,
    // row 16: from byte 4, row 14.
    p.chooseRange();
    p.keys({kDel, kRight, kDown, kRight, kDown, kEnter});
    EXPECT_EQ(alterOverlay(p.system()), AlterEnd::Done);
    EXPECT_TRUE(readBytes(p.system()) ==
                model(before, CombineMode::Overlay, kChosen, {4, 14, 1, 2}));
}

TEST(PlacementWithKeys, EscBeforeTheRangeIsChosenChangesNothing) {
    Placement p;
    const Bytes before = fillBytes(p.system(), 14);
    p.keys({kRight, kEsc});
    EXPECT_EQ(alterInlay(p.system()), AlterEnd::Escaped);
    p.keys({kEnter, kRight, kEsc});
    EXPECT_EQ(alterCopy(p.system()), AlterEnd::Escaped);
    p.keys({kEnter, kRight, kDown, kEnter, kDown, kEsc});
    EXPECT_EQ(alterOverlay(p.system()), AlterEnd::Done);
    EXPECT_TRUE(readBytes(p.system()) == before);
}

// The window as far down as it goes: rows 287 … 766 on the screen, the page's last row below.
TEST(CopyWithKeys, TheMovingOutlineStopsAtThePageEndAndKeepsItsSize) {
    Placement p;
    p.bench.placeWindow(287, 0);
    p.system().pointer.pointerY = 441;
    const Bytes before = fillBytes(p.system(), 15);
    // The range: bytes 2 … 3, rows 728 … 731.
    p.keys({kEnter, kRight, kDown, kRight, kDown, kEnter});
    // Down to row 764, where the outline's lower edge stops at the page's last row, and back
    // up to row 748: the outline has its four rows again.
    p.keys({kPgDn, kDown, kPgDn, kDown, kPgUp, kEnter});
    // From there down to row 764: three rows are laid down, the fourth would be the last row.
    p.keys({kPgDn, kEnter});
    p.keys({kEsc});
    EXPECT_EQ(alterCopy(p.system()), AlterEnd::Done);
    const Bytes first = model(before, CombineMode::Copy, {2, 728, 2, 4}, {2, 748, 2, 4});
    EXPECT_TRUE(readBytes(p.system()) ==
                model(first, CombineMode::Copy, {2, 748, 2, 4}, {2, 764, 2, 3}));
    EXPECT_EQ(p.bench.windowRow(), 287);
}

}  // namespace
}  // namespace talven
