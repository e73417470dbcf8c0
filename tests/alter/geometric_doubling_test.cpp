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
    {"across a band boundary", test::geometric::kNarrowPage, {60, 5, 200, 40}},
    {"from conventional into EMS", test::geometric::kWideEmsPage, {500, 23, 70, 19}},
    {"between two EMS bands", test::geometric::kNarrowEmsPage, {20, 7, 1000, 65}},
    // Limits: the doubled width must end before the row's last byte, the doubled height at
    // the page's last row at the latest.
    {"wider than the rest of the row", test::geometric::kNarrowPage, {120, 6, 30, 4}},
    {"doubled width would end on the row's end", test::geometric::kNarrowPage, {118, 5, 30, 4}},
    {"low on the page", test::geometric::kNarrowPage, {2, 3, 700, 60}},
    {"doubled height would end on the page's end", test::geometric::kNarrowPage, {2, 3, 701, 34}},
    {"no row left to double", test::geometric::kNarrowPage, {2, 3, 766, 1}},
};

// The limits, from the definition: the doubled width ends before the row's last byte, the
// doubled height at most on the page's last row.
Area limited(const Area& a, const System& system, bool height) {
    Area l = a;
    const int rowBytes = system.page.rowBytes();
    const int pageRows = system.page.pageRows;
    if (l.left + 2 * l.width >= rowBytes) l.width = (rowBytes - l.left - 1) / 2;
    if (height && l.top + 2 * l.height >= pageRows) l.height = (pageRows - l.top - 1) / 2;
    return l;
}

// WIDEN: pel p of the doubled row is old pel p div 2, for every row.
void widenModel(PelModel& m, const Area& a) {
    for (int r = a.top; r < a.top + a.height; ++r) {
        const test::geometric::PelRow old = m.row(r);
        for (int p = 0; p < 16 * a.width; ++p)
            m.set(r, 8 * a.left + p, old[static_cast<std::size_t>(8 * a.left + p / 2)] != 0);
    }
}

// TALLER and DOUBLE: old row top + k lands on rows top + 2k − 1 and top + 2k, k = 1 … H
// (widened for DOUBLE); row `top` stays.
void tallerModel(PelModel& m, const Area& a, bool widen) {
    const PelModel old = m;
    for (int k = 1; k <= a.height; ++k) {
        for (int row : {a.top + 2 * k - 1, a.top + 2 * k}) {
            const int pels = widen ? 16 * a.width : 8 * a.width;
            for (int p = 0; p < pels; ++p) {
                const int from = widen ? p / 2 : p;
                m.set(row, 8 * a.left + p, old.at(a.top + k, 8 * a.left + from));
            }
        }
    }
}

TEST(Doubling, WidenTallerAndDoubleFollowTheirDefinitionsAndLimits) {
    for (const Case& c : kCases) {
        for (const AlterOp* op : {&kWidenOp, &kTallerOp, &kDoubleOp}) {
            const char* name = op == &kWidenOp ? "WIDEN" : op == &kTallerOp ? "TALLER" : "DOUBLE";
            SCOPED_TRACE(testing::Message() << name << ", " << c.what);
            GeometricBench bench(c.page);
            PelModel expected = bench.page();
            const Area l = limited(c.area, bench.system(), op != &kWidenOp);
            if (op == &kWidenOp) {
                widenModel(expected, l);
            } else {
                tallerModel(expected, l, op == &kDoubleOp);
            }
            EXPECT_EQ(bench.differencesAfter(*op, c.area, expected), "");
        }
    }
}

// The limits worked out by hand on the 1024-pel page of 768 rows.
TEST(Doubling, LimitsKeepTheResultOnThePage) {
    struct Limit {
        Area area;
        int width, height;
    };
    const Limit limits[] = {
        {{120, 6, 30, 4}, 3, 4},   // 120 + 12 ≥ 128: (128 − 120 − 1) div 2
        {{118, 5, 30, 4}, 4, 4},   // 118 + 10 = 128 is limited too
        {{117, 5, 30, 4}, 5, 4},   // 117 + 10 < 128 fits
        {{2, 3, 700, 60}, 3, 33},  // 700 + 120 ≥ 768: (768 − 700 − 1) div 2
        {{2, 3, 701, 33}, 3, 33},  // 701 + 66 = 767, the last row: fits
        {{2, 3, 701, 34}, 3, 33},  // 701 + 68 passes the page
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(testing::Message() << "left " << l.area.left << " top " << l.area.top);
        GeometricBench bench(test::geometric::kNarrowPage, 6);
        const PelModel before = bench.page();
        bench.setRange(l.area.left, l.area.width, l.area.top, l.area.height);
        runOnRange(bench.system(), kDoubleOp);
        const PelModel after = bench.page();
        // The last doubled row is a copy of old row top + H, doubled up to 16·W pels; the byte
        // after the doubled width and the row after the doubled height are untouched.
        const int last = l.area.top + 2 * l.height;
        for (int p = 0; p < 16 * l.width; ++p) {
            EXPECT_EQ(after.at(last, 8 * l.area.left + p),
                      before.at(l.area.top + l.height, 8 * l.area.left + p / 2));
        }
        for (int p = 0; p < 8; ++p) {
            const int x = 8 * (l.area.left + 2 * l.width) + p;
            EXPECT_EQ(after.at(last, x), before.at(last, x));
        }
        if (last + 1 < 768) {
            EXPECT_EQ(after.row(last + 1), before.row(last + 1));
        }
        EXPECT_EQ(after.row(l.area.top), before.row(l.area.top));
    }
}

}  // namespace
}  // namespace talven
