#include <gtest/gtest.h>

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
    {"odd width, odd height", test::geometric::kNarrowPage, {3, 7, 10, 9}},
    {"even width, even height", test::geometric::kNarrowPage, {0, 6, 0, 12}},
    {"across a band boundary", test::geometric::kNarrowPage, {100, 5, 250, 13}},
    {"from conventional into EMS", test::geometric::kWideEmsPage, {1000, 23, 80, 31}},
    {"between two EMS bands", test::geometric::kNarrowEmsPage, {120, 7, 1000, 65}},
};

// MIRROR: pel p of each row of the range becomes pel 8·W − 1 − p.
void mirrorModel(PelModel& m, const Area& a) {
    const int pels = 8 * a.width;
    for (int r = a.top; r < a.top + a.height; ++r) {
        const test::geometric::PelRow old = m.row(r);
        for (int p = 0; p < pels; ++p)
            m.set(r, 8 * a.left + p, old[static_cast<std::size_t>(8 * a.left + pels - 1 - p)] != 0);
    }
}

// FLIP: row k of the range becomes row H − 1 − k, within the range's bytes.
void flipModel(PelModel& m, const Area& a) {
    const PelModel old = m;
    for (int k = 0; k < a.height; ++k) {
        for (int p = 8 * a.left; p < 8 * (a.left + a.width); ++p)
            m.set(a.top + k, p, old.at(a.top + a.height - 1 - k, p));
    }
}

// `op` on every case gives the model's page, and a second run the page as it was.
void expectModelAndTwiceRestored(const AlterOp& op, void (*model)(PelModel&, const Area&)) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GeometricBench bench(c.page);
        const PelModel before = bench.page();
        PelModel expected = before;
        model(expected, c.area);
        EXPECT_EQ(bench.differencesAfter(op, c.area, expected), "");
        runOnRange(bench.system(), op);
        EXPECT_EQ(test::geometric::differences(before, bench.page()), "");
    }
}

TEST(Mirror, ReversesEveryRowOfTheRangeAndTwiceRestoresIt) {
    expectModelAndTwiceRestored(kMirrorOp, mirrorModel);
}

TEST(Flip, ReversesTheRowOrderKeepsAnOddMiddleRowAndTwiceRestores) {
    expectModelAndTwiceRestored(kFlipOp, flipModel);
}

// CleanMode is for the operations that move pels out of place; these two cover what they
// read, and give the same page with CLEAN as with LEAVE.
TEST(MirrorAndFlip, IgnoreCleanMode) {
    const Area a{3, 7, 10, 9};
    for (const AlterOp* op : {&kMirrorOp, &kFlipOp}) {
        GeometricBench leave(test::geometric::kNarrowPage);
        GeometricBench clean(test::geometric::kNarrowPage);
        clean.setClean(true);
        leave.setRange(a);
        clean.setRange(a);
        runOnRange(leave.system(), *op);
        runOnRange(clean.system(), *op);
        EXPECT_EQ(test::geometric::differences(leave.page(), clean.page()), "");
    }
}

}  // namespace
}  // namespace talven
