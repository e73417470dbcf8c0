#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "alter/geometric_model.h"
#include "alter/geometric_ops.h"

namespace talven {
namespace {

using test::geometric::Area;
using test::geometric::Case;
using test::geometric::GeometricBench;
using test::geometric::PelModel;

struct Tilt {
    const char* name;
    const AlterOp* op;
    bool right;
    int variant;  // 1, 2, or 0 for ½
};

const Tilt kTilts[] = {
    {"LTILT 1", &kLTilt1Op, false, 1},      {"LTITL 2", &kLTilt2Op, false, 2},
    {"LTILT 1/2", &kLTiltHalfOp, false, 0}, {"RTILT 1", &kRTilt1Op, true, 1},
    {"RTITL 2", &kRTilt2Op, true, 2},       {"RTILT 1/2", &kRTiltHalfOp, true, 0},
};

// The shift of each row: LTILT starts at 0, RTILT at H, 2·H or H div 2; after each row the
// shift grows (LTILT) or shrinks (RTILT) by 1, by 2, or for ½ by 1 when the row's remaining
// count (H for the first row, down to 1) is even.
std::vector<int> shifts(const Tilt& t, int height) {
    int s = !t.right ? 0 : t.variant == 0 ? height / 2 : t.variant * height;
    std::vector<int> out;
    for (int k = 0; k < height; ++k) {
        out.push_back(s);
        const int remaining = height - k;
        const int step = t.variant == 0 ? (remaining % 2 == 0 ? 1 : 0) : t.variant;
        s += t.right ? -step : step;
    }
    return out;
}

// A row shifted right by s pels within the rest of the page row: pels moved past the row's
// end are gone; the first s pels keep the old picture with LEAVE and are 0 with CLEAN, as far
// as they lie in the range.
void tiltModel(PelModel& m, const Area& a, const Tilt& t, bool clean) {
    const std::vector<int> s = shifts(t, a.height);
    const int start = 8 * a.left;
    const int pels = 8 * a.width;
    for (int k = 0; k < a.height; ++k) {
        const int r = a.top + k;
        const test::geometric::PelRow old = m.row(r);
        const int shift = s[static_cast<std::size_t>(k)];
        for (int q = 0; start + q < m.width; ++q) {
            bool v = old[static_cast<std::size_t>(start + q)] != 0;
            if (q >= shift && q - shift < pels) {
                v = old[static_cast<std::size_t>(start + q - shift)] != 0;
            } else if (clean && q < pels) {
                v = false;
            }
            m.set(r, start + q, v);
        }
    }
}

const Case kCases[] = {
    {"one byte, one row", test::geometric::kNarrowPage, {5, 1, 40, 1}},
    {"odd width, odd height", test::geometric::kNarrowPage, {3, 7, 10, 9}},
    {"shift of many bytes", test::geometric::kNarrowPage, {10, 3, 100, 41}},
    {"across a band boundary", test::geometric::kNarrowPage, {60, 5, 240, 40}},
    {"from conventional into EMS", test::geometric::kWideEmsPage, {1000, 17, 80, 31}},
    {"between two EMS bands", test::geometric::kNarrowEmsPage, {20, 7, 1000, 65}},
    // Pels pushed past the row's end are dropped, never written into the next row.
    {"at the row's end", test::geometric::kNarrowPage, {125, 3, 300, 30}},
    {"the whole width", test::geometric::kNarrowPage, {0, 128, 500, 20}},
};

TEST(Tilt, EveryRowShiftsByItsShiftWithLeaveAndWithClean) {
    for (const Tilt& t : kTilts) {
        test::geometric::expectModelWithLeaveAndClean(
            t.name, *t.op, kCases,
            [&t](PelModel& m, const Area& a, bool clean) { tiltModel(m, a, t, clean); });
    }
}

// A vertical line of H pels down the range's first pel column, on a dark page, with CLEAN so
// that the line's old pels go: where each tilt puts each of its pels.
TEST(Tilt, AVerticalLineBecomesADiagonal) {
    constexpr int kHeight = 12;
    const Area a{4, 4, 50, kHeight};
    struct Expect {
        const Tilt* tilt;
        int firstPel, lastPel;  // where the top and bottom pels of the line end up
    };
    const Expect expects[] = {
        {&kTilts[0], 0, kHeight - 1},        // LTILT 1: ends H − 1 pels right
        {&kTilts[1], 0, 2 * (kHeight - 1)},  // LTITL 2
        {&kTilts[2], 0, kHeight / 2},        // LTILT 1/2: about H / 2
        {&kTilts[3], kHeight, 1},            // RTILT 1: top pel H right, bottom pel 1 right
        {&kTilts[4], 2 * kHeight, 2},        // RTITL 2
        {&kTilts[5], kHeight / 2, 0},        // RTILT 1/2
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.tilt->name);
        GeometricBench bench(test::geometric::kNarrowPage);
        bench.setClean(true);
        alter_test::PagePicture dark = alter_test::asymmetricPicture(bench.system());
        std::fill(dark.bytes.begin(), dark.bytes.end(), 0);
        for (int k = 0; k < kHeight; ++k) dark.at(a.top + k, a.left) = 0x80;
        alter_test::writePage(bench.system(), dark);
        bench.setRange(a.left, a.width, a.top, a.height);
        runOnRange(bench.system(), *e.tilt->op);
        const PelModel after = bench.page();
        std::vector<int> where;
        for (int k = 0; k < kHeight; ++k) {
            int found = -1;
            int count = 0;
            for (int p = 0; p < after.width; ++p) {
                if (after.at(a.top + k, p)) {
                    found = p - 8 * a.left;
                    ++count;
                }
            }
            EXPECT_EQ(count, 1) << "row " << k;
            where.push_back(found);
        }
        EXPECT_EQ(where.front(), e.firstPel);
        EXPECT_EQ(where.back(), e.lastPel);
        // Each row moves by one step of its variant at most from the row above.
        for (int k = 1; k < kHeight; ++k) {
            const int step = std::abs(where[static_cast<std::size_t>(k)] -
                                      where[static_cast<std::size_t>(k - 1)]);
            EXPECT_LE(step, e.tilt->variant == 2 ? 2 : 1);
        }
    }
}

}  // namespace
}  // namespace talven
