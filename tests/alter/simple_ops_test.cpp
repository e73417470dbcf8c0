#include "alter/simple_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "alter/alter_page.h"
#include "draw/fill_patterns.h"
#include "support/test_system.h"

namespace talven {
namespace {

using alter_test::Corners;
using alter_test::PagePicture;
using test::TestSystem;

// The pages the operations run on: conventional bands only; conventional and EMS bands seen
// through the frame; a wide page whose bands hold 32 rows.
using PageKind = alter_test::PageSetup;
const PageKind kPageKinds[] = {
    {"conventional", 3, 0, 128},
    {"conventional and EMS", 3, 64, 128},
    {"wide, EMS", 3, 64, 1024},
};

struct Rect {
    int left, width, top, height;
};
struct RangeCase {
    const char* what;
    Corners corners;
    Rect rect;  // what the range covers, worked out from the corners by hand
};

// Ranges for a page of 128-byte rows (768 rows conventional, 1280 with EMS); the wide page
// takes the same ones but for the rows, which it has fewer of (96, 160 with EMS).
const RangeCase kRanges[] = {
    {"one byte by one row", {7, 0, 33, 8, 0, 34}, {7, 1, 33, 1}},
    {"odd width, odd top, across a band", {5, 3, 251, 12, 2, 262}, {5, 8, 251, 11}},
    {"corners the other way round", {12, 2, 262, 5, 3, 251}, {5, 8, 251, 11}},
    {"the row's last byte, second corner inside it", {120, 6, 90, 127, 1, 101}, {120, 8, 90, 11}},
    {"from conventional into EMS", {3, 0, 760, 14, 0, 775}, {3, 11, 760, 15}},
    {"between two EMS bands", {1, 0, 1020, 6, 4, 1030}, {1, 6, 1020, 10}},
};
const RangeCase kWideRanges[] = {
    {"one byte by one row", {700, 0, 3, 701, 0, 4}, {700, 1, 3, 1}},
    {"odd width across a band", {99, 0, 29, 354, 7, 36}, {99, 256, 29, 7}},
    {"from conventional into EMS", {1000, 0, 90, 1023, 1, 100}, {1000, 24, 90, 10}},
};

bool rangeFits(TestSystem& t, const Rect& r) {
    return r.top + r.height < t.page().pageRows;
}

TestSystem makePage(const PageKind& k) {
    return TestSystem(alter_test::pageOptions(k));
}

// Runs `op` on every page kind and range, and compares the page with `model` applied to the
// page as it was.
using Model = std::function<void(PagePicture& after, const PagePicture& before, const Rect&)>;

void checkEverywhere(const AlterOp& op, const Model& model,
                     const std::function<void(System&)>& prepare = {}) {
    for (const PageKind& k : kPageKinds) {
        const bool wide = k.rowBytes == 1024;
        for (const RangeCase& c :
             wide ? std::span<const RangeCase>(kWideRanges) : std::span<const RangeCase>(kRanges)) {
            TestSystem t = makePage(k);
            if (k.emsKB > 0) {
                ASSERT_TRUE(t.allocateEms(k.emsKB));
            }
            if (!rangeFits(t, c.rect)) continue;
            SCOPED_TRACE(testing::Message() << k.what << ": " << c.what);
            System& system = t.system();
            if (prepare) prepare(system);
            const PagePicture before = alter_test::asymmetricPicture(system, 7);
            alter_test::writePage(system, before);
            alter_test::setRange(system, c.corners);
            runOnRange(system, op);
            PagePicture expected = before;
            model(expected, before, c.rect);
            const PagePicture after = alter_test::readPicture(system);
            EXPECT_TRUE(after == expected);
        }
    }
}

Model perByte(std::uint8_t (*f)(std::uint8_t)) {
    return [f](PagePicture& after, const PagePicture& before, const Rect& r) {
        for (int row = r.top; row < r.top + r.height; ++row) {
            for (int c = r.left; c < r.left + r.width; ++c) after.at(row, c) = f(before.at(row, c));
        }
    };
}

TEST(SimpleOps, ByteWiseOperationsChangeExactlyTheRangesBytes) {
    struct Case {
        const char* what;
        const AlterOp& op;
        std::uint8_t (*f)(std::uint8_t);
    };
    const Case cases[] = {
        {"BLANK", kBlankOp, [](std::uint8_t) -> std::uint8_t { return 0x00; }},
        {"WHITE OUT", kWhiteOutOp, [](std::uint8_t) -> std::uint8_t { return 0xFF; }},
        {"NEGATE", kNegateOp,
         [](std::uint8_t b) -> std::uint8_t { return static_cast<std::uint8_t>(~b); }},
        // Pels 1, 3, 5, 7 are the low bit of each pair: FADE darkens them, SHADE whitens them.
        {"FADE", kFadeOp,
         [](std::uint8_t b) -> std::uint8_t {
             for (int pel = 1; pel < 8; pel += 2) b = static_cast<std::uint8_t>(b & ~(0x80 >> pel));
             return b;
         }},
        {"SHADE", kShadeOp,
         [](std::uint8_t b) -> std::uint8_t {
             for (int pel = 1; pel < 8; pel += 2) b = static_cast<std::uint8_t>(b | (0x80 >> pel));
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checkEverywhere(c.op, perByte(c.f));
    }
}

// Each row of the range with the row below it as it was before the operation.
void lineXorModel(PagePicture& after, const PagePicture& before, const Rect& r) {
    for (int row = r.top; row < r.top + r.height; ++row) {
        for (int c = r.left; c < r.left + r.width; ++c)
            after.at(row, c) = static_cast<std::uint8_t>(before.at(row, c) ^ before.at(row + 1, c));
    }
}

TEST(SimpleOps, LineXorCombinesEachRowWithTheOldRowBelowIncludingTheOneBelowTheRange) {
    checkEverywhere(kLineXorOp, lineXorModel);
}

TEST(SimpleOps, WholePageRangeLeavesTheLastColumnAndRowAlone) {
    for (const PageKind& k : kPageKinds) {
        SCOPED_TRACE(k.what);
        TestSystem t = makePage(k);
        if (k.emsKB > 0) {
            ASSERT_TRUE(t.allocateEms(k.emsKB));
        }
        System& system = t.system();
        const int rowBytes = system.page.rowBytes();
        const int pageRows = system.page.pageRows;
        const Rect whole{0, rowBytes - 1, 0, pageRows - 1};
        const PagePicture before = alter_test::asymmetricPicture(system, 11);
        for (const AlterOp* op : {&kNegateOp, &kLineXorOp}) {
            alter_test::writePage(system, before);
            alter_test::setRange(system, alter_test::wholePage(system));
            runOnRange(system, *op);
            PagePicture expected = before;
            if (op == &kNegateOp) {
                perByte([](std::uint8_t b) -> std::uint8_t {
                    return static_cast<std::uint8_t>(~b);
                })(expected, before, whole);
            } else {
                // The last row changed is pageRows - 2, combined with the page's last row.
                lineXorModel(expected, before, whole);
            }
            const PagePicture after = alter_test::readPicture(system);
            EXPECT_TRUE(after == expected) << (op == &kNegateOp ? "NEGATE" : "LINE XOR");
            for (int row = 0; row < pageRows; ++row)
                ASSERT_EQ(after.at(row, rowBytes - 1), before.at(row, rowBytes - 1)) << row;
            for (int c = 0; c < rowBytes; ++c)
                ASSERT_EQ(after.at(pageRows - 1, c), before.at(pageRows - 1, c)) << c;
        }
    }
}

// A range whose rows pass the page's end (corners set outside a selection) stays on the page,
// and LINE XOR leaves the page's last row, which has no row below it, as it is.
TEST(SimpleOps, RangePastThePageEndStopsAtTheLastRow) {
    TestSystem t;
    System& system = t.system();
    const int pageRows = system.page.pageRows;
    const PagePicture before = alter_test::asymmetricPicture(system, 4);
    for (const AlterOp* op : {&kNegateOp, &kLineXorOp}) {
        alter_test::writePage(system, before);
        alter_test::setRange(system, {2, 0, pageRows - 3, 4, 0, pageRows + 40});
        runOnRange(system, *op);
        PagePicture expected = before;
        if (op == &kNegateOp) {
            for (int row = pageRows - 3; row < pageRows; ++row) {
                for (int c = 2; c < 4; ++c)
                    expected.at(row, c) = static_cast<std::uint8_t>(~before.at(row, c));
            }
        } else {
            lineXorModel(expected, before, {2, 2, pageRows - 3, 2});
        }
        EXPECT_TRUE(alter_test::readPicture(system) == expected);
    }
}

// The model of BFILL: the tile anchored to page row 0 (each tile row covering two page rows)
// and to the range's left byte, laid by the apply mode.
Model bfillModel(const FillPattern& tile, int applyMode) {
    return [&tile, applyMode](PagePicture& after, const PagePicture& before, const Rect& r) {
        for (int row = r.top; row < r.top + r.height; ++row) {
            for (int c = r.left; c < r.left + r.width; ++c) {
                const int tileRow = (row / 2) % 8;
                std::uint8_t p =
                    tile.bytes[static_cast<std::size_t>(2 * tileRow + (c - r.left) % 2)];
                if (applyMode >= 3) p = static_cast<std::uint8_t>(~p);
                const std::uint8_t old = before.at(row, c);
                switch (applyMode % 3) {
                    case 0:
                        after.at(row, c) = p;
                        break;
                    case 1:
                        after.at(row, c) = static_cast<std::uint8_t>(old ^ p);
                        break;
                    default:
                        after.at(row, c) = static_cast<std::uint8_t>(old | p);
                        break;
                }
            }
        }
    };
}

// The pattern whose tile has the most different bytes, so that a wrong tile row or half shows.
int busiestPattern() {
    int best = 0;
    int bestCount = -1;
    for (int i = 0; i < kFillPatternCount; ++i) {
        const FillPattern& p = fillPatternRecord(i);
        int count = 0;
        for (std::size_t a = 0; a < p.bytes.size(); ++a) {
            bool fresh = true;
            for (std::size_t b = 0; b < a; ++b) fresh = fresh && p.bytes[b] != p.bytes[a];
            count += fresh ? 1 : 0;
        }
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

TEST(SimpleOps, BfillLaysTheTileAnchoredToPageRowsAndTheRangesLeftByteInEveryApplyMode) {
    const int pattern = busiestPattern();
    const FillPattern& tile = fillPatternRecord(pattern);
    // The tile must tell its halves and its rows apart, or the test could not see a slip.
    bool halvesDiffer = false;
    bool rowsDiffer = false;
    for (int row = 0; row < 8; ++row) {
        halvesDiffer = halvesDiffer || tile.byteAt(row, 0) != tile.byteAt(row, 1);
        rowsDiffer = rowsDiffer || tile.byteAt(row, 0) != tile.byteAt(row + 1, 0);
    }
    ASSERT_TRUE(halvesDiffer && rowsDiffer);
    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(testing::Message() << "apply mode " << mode);
        checkEverywhere(kBfillOp, bfillModel(tile, mode), [pattern, mode](System& s) {
            s.options.fillPattern = static_cast<std::uint8_t>(pattern);
            s.options.applyMode = static_cast<std::uint8_t>(mode);
        });
    }
}

TEST(SimpleOps, BfillRangesOffByAnOddByteDoNotLineUpButOddAndEvenRowsDo) {
    TestSystem t;
    System& system = t.system();
    system.options.fillPattern = static_cast<std::uint8_t>(busiestPattern());
    system.options.applyMode = 0;
    // Two ranges side by side, the second starting 3 bytes further right, and the second
    // starting on an odd row.
    alter_test::setRange(system, {10, 0, 40, 20, 0, 72});
    runOnRange(system, kBfillOp);
    alter_test::setRange(system, {13, 0, 41, 23, 0, 73});
    runOnRange(system, kBfillOp);
    const PagePicture page = alter_test::readPicture(system);
    const FillPattern& tile = currentFillPattern(system);
    bool differs = false;
    for (int row = 41; row < 72; ++row) {
        // Same page row, same tile row: the left range's bytes are where it left them.
        for (int c = 10; c < 13; ++c)
            ASSERT_EQ(page.at(row, c), tile.byteAt((row / 2) % 8, c - 10)) << row << ' ' << c;
        // Column 13 starts the second range on the tile's first half, where the first range
        // had its second half.
        ASSERT_EQ(page.at(row, 13), tile.byteAt((row / 2) % 8, 0)) << row;
        differs = differs || tile.byteAt((row / 2) % 8, 0) != tile.byteAt((row / 2) % 8, 1);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(page.at(40, 13), tile.byteAt(4, 1));  // the first range's row 40 is still there
}

}  // namespace
}  // namespace talven
