#include <gtest/gtest.h>

#include <algorithm>

#include "alter/geometric_model.h"
#include "alter/geometric_ops.h"

namespace talven {
namespace {

using test::geometric::Area;
using test::geometric::Case;
using test::geometric::GeometricBench;
using test::geometric::PelModel;

const Case kCases[] = {
    {"one byte, one row", test::geometric::kNarrowPage, {5, 1, 40, 1}},
    {"one row", test::geometric::kNarrowPage, {2, 6, 17, 1}},
    {"odd width, odd height", test::geometric::kNarrowPage, {3, 7, 10, 9}},
    {"even width, even height", test::geometric::kNarrowPage, {0, 6, 0, 12}},
    {"across a band boundary", test::geometric::kNarrowPage, {100, 5, 250, 13}},
    {"from conventional into EMS", test::geometric::kWideEmsPage, {1000, 23, 80, 31}},
    {"between two EMS bands", test::geometric::kNarrowEmsPage, {120, 7, 1000, 65}},
};

// The range's pels of one row.
test::geometric::PelRow rangePels(const PelModel& m, int row, const Area& a) {
    const auto& r = m.row(row);
    return {r.begin() + 8 * a.left, r.begin() + 8 * (a.left + a.width)};
}

void clearPels(PelModel& m, int row, int from, int count) {
    for (int p = from; p < from + count; ++p) m.set(row, p, false);
}

// The step rules, pel by pel. SHORTEN and SHRINK: max(H div 2, 1) steps; step k reads row
// top + 2k (with CLEAN clearing what it read), writes row top + k, and with CLEAN then clears
// the row below the one it read.
void halveRowsModel(PelModel& m, const Area& a, bool shrink, bool clean) {
    const int steps = std::max(a.height / 2, 1);
    const int half = a.width / 2;
    for (int k = 0; k < steps; ++k) {
        const int source = a.top + 2 * k;
        const test::geometric::PelRow s = rangePels(m, source, a);
        if (clean) clearPels(m, source, 8 * a.left, shrink ? 16 * half : 8 * a.width);
        if (shrink) {
            for (int p = 0; p < 8 * half; ++p)
                m.set(a.top + k, 8 * a.left + p, s[static_cast<std::size_t>(2 * p)]);
        } else {
            for (int p = 0; p < 8 * a.width; ++p)
                m.set(a.top + k, 8 * a.left + p, s[static_cast<std::size_t>(p)]);
        }
        if (clean) clearPels(m, source + 1, 8 * a.left, 8 * a.width);
    }
}

// THIN: H steps; step k reads row top + k + 1 and writes its even pels into row top + k.
void thinModel(PelModel& m, const Area& a, bool clean) {
    const int half = a.width / 2;
    for (int k = 0; k < a.height; ++k) {
        const test::geometric::PelRow s = rangePels(m, a.top + k + 1, a);
        if (clean) clearPels(m, a.top + k + 1, 8 * a.left, 16 * half);
        for (int p = 0; p < 8 * half; ++p)
            m.set(a.top + k, 8 * a.left + p, s[static_cast<std::size_t>(2 * p)]);
    }
}

struct Operation {
    const char* name;
    const AlterOp* op;
    void (*model)(PelModel&, const Area&, bool clean);
};

const Operation kOperations[] = {
    {"SHORTEN", &kShortenOp,
     [](PelModel& m, const Area& a, bool clean) { halveRowsModel(m, a, false, clean); }},
    {"SHRINK", &kShrinkOp,
     [](PelModel& m, const Area& a, bool clean) { halveRowsModel(m, a, true, clean); }},
    {"THIN", &kThinOp, thinModel},
};

TEST(Halving, EachOperationFollowsItsStepsWithLeaveAndWithClean) {
    for (const Operation& o : kOperations) {
        test::geometric::expectModelWithLeaveAndClean(o.name, *o.op, kCases, o.model);
    }
}

// The picture the definitions promise, checked directly on an even range: SHRINK leaves the
// even pels of the even rows in the top-left quarter; with CLEAN everything else of the range
// is 0, with LEAVE the right half and the lower half keep the old picture.
TEST(Shrink, KeepsTheEvenPelsOfTheEvenRowsInTheTopLeftQuarter) {
    const Area a{4, 6, 30, 10};
    for (bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "CLEAN" : "LEAVE");
        GeometricBench bench(test::geometric::kNarrowPage, 5);
        bench.setClean(clean);
        const PelModel before = bench.page();
        bench.setRange(a.left, a.width, a.top, a.height);
        runOnRange(bench.system(), kShrinkOp);
        const PelModel after = bench.page();
        for (int r = 0; r < a.height; ++r) {
            for (int p = 0; p < 8 * a.width; ++p) {
                const int x = 8 * a.left + p;
                const bool quarter = r < a.height / 2 && p < 4 * a.width;
                const bool want = quarter ? before.at(a.top + 2 * r, 8 * a.left + 2 * p)
                                          : (clean ? false : before.at(a.top + r, x));
                ASSERT_EQ(after.at(a.top + r, x), want) << "row " << r << " pel " << p;
            }
        }
    }
}

// One row: the loop count 0 is taken as 1, so row `top` is made from itself. SHORTEN leaves
// it as it was, SHRINK halves it into its left half; with CLEAN the row just below the range
// is cleared as the skipped row, with LEAVE it stays.
TEST(Halving, OneRowIsMadeFromItselfAndCleanClearsTheRowBelow) {
    const Area a{2, 6, 17, 1};
    for (const AlterOp* op : {&kShortenOp, &kShrinkOp}) {
        for (bool clean : {false, true}) {
            SCOPED_TRACE(testing::Message() << (op == &kShrinkOp ? "SHRINK" : "SHORTEN")
                                            << (clean ? ", CLEAN" : ", LEAVE"));
            GeometricBench bench(test::geometric::kNarrowPage, 2);
            bench.setClean(clean);
            const PelModel before = bench.page();
            bench.setRange(a.left, a.width, a.top, a.height);
            runOnRange(bench.system(), *op);
            const PelModel after = bench.page();
            for (int p = 0; p < 8 * a.width; ++p) {
                const int x = 8 * a.left + p;
                bool top = before.at(a.top, x);
                if (op == &kShrinkOp && p < 4 * a.width) top = before.at(a.top, 8 * a.left + 2 * p);
                if (op == &kShrinkOp && p >= 4 * a.width && clean) top = false;
                EXPECT_EQ(after.at(a.top, x), top) << "pel " << p;
                EXPECT_EQ(after.at(a.top + 1, x), clean ? false : before.at(a.top + 1, x))
                    << "pel " << p;
            }
        }
    }
}

// THIN makes each row from the row below it: the narrowed picture moves up one row, and with
// CLEAN the row just below the range, which it read last, is cleared.
TEST(Thin, MovesThePictureUpOneRowAndCleanClearsTheRowBelow) {
    const Area a{10, 4, 60, 5};
    for (bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "CLEAN" : "LEAVE");
        GeometricBench bench(test::geometric::kNarrowPage, 4);
        bench.setClean(clean);
        const PelModel before = bench.page();
        bench.setRange(a.left, a.width, a.top, a.height);
        runOnRange(bench.system(), kThinOp);
        const PelModel after = bench.page();
        for (int r = 0; r < a.height; ++r) {
            for (int p = 0; p < 16; ++p)
                EXPECT_EQ(after.at(a.top + r, 80 + p), before.at(a.top + r + 1, 80 + 2 * p));
        }
        for (int p = 0; p < 32; ++p) {
            EXPECT_EQ(after.at(a.top + a.height, 80 + p),
                      clean ? false : before.at(a.top + a.height, 80 + p));
        }
    }
}

// A range that reaches the page's end (corners past the page come only from the rows of the
// colour planes; the range is cut at the last row): the row below it does not exist, and a
// cursor there would land in the page store's spare band, which is rows 512 to 767 of this
// page. THIN makes its last row from a blank row, SHRINK and SHORTEN with CLEAN have no row
// to clear, and row 512 is left alone.
TEST(Halving, NothingPastThePagesLastRowIsReadOrCleared) {
    for (const AlterOp* op : {&kThinOp, &kShrinkOp, &kShortenOp}) {
        GeometricBench bench(test::geometric::kNarrowPage, 11);
        bench.setClean(true);
        const PelModel before = bench.page();
        alter_test::setRange(bench.system(), {4, 0, 767, 8, 0, 768});  // 4 bytes, row 767
        runOnRange(bench.system(), *op);
        const PelModel after = bench.page();
        EXPECT_EQ(after.row(512), before.row(512));
        if (op == &kThinOp) {
            for (int p = 32; p < 48; ++p) EXPECT_FALSE(after.at(767, p)) << p;
        }
    }
}

}  // namespace
}  // namespace talven
