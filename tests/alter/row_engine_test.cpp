/*
 * Drives runOnRange with small hook sets and checks which rows it visits, in what order, and which
 * bytes of the page change. A typical test fills the page with an asymmetric picture, sets a range
 * by two corners, runs an AlterOp, and compares the whole page with a PagePicture edited by hand,
 * so a stray write outside the range shows too. The marking hooks also log what they are given in
 * the shared `seen`, which a test resets before the run it examines.
 */
#include "alter/row_engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "alter/alter_page.h"
#include "core/settings.h"
#include "support/test_system.h"

namespace talven {
namespace {

using alter_test::Corners;
using alter_test::PagePicture;
using test::TestSystem;
using test::TestSystemOptions;

// What the recording hooks saw, in the order they ran.
struct Seen {
    std::vector<int> remaining;
    std::vector<int> rows;
    std::vector<int> widths;
    int prepared = 0;
    int setUp = 0;
    int heightAtSetup = 0;
    int loopAtSetup = 0;
    // Starts at a value neither mode uses, so a setup hook that did not run cannot pass for mode
    // 0.
    int cleanMode = -1;
    bool forceLoop = false;  // setup sets the loop count to forcedLoop
    int forcedLoop = 0;
};
// Global because the hooks receive only the run and its row arguments, with no place for a test's
// own data.
Seen seen;

void recordPrepare(AlterRun&) {
    ++seen.prepared;
}
void recordSetup(AlterRun& run) {
    seen.setUp = seen.prepared;  // 1 when prepareSource ran first
    seen.heightAtSetup = run.height;
    // Read before the forced value goes in, so it shows the count the engine offers by default:
    // the range's height.
    seen.loopAtSetup = run.loopCount;
    seen.cleanMode = run.cleanMode;
    if (seen.forceLoop) run.loopCount = seen.forcedLoop;
}
// Marks the destination row with the step's number, so that the page shows where each step
// wrote.
void markRow(AlterRun& run, std::uint8_t* dest, std::uint8_t*, int width, int remaining) {
    seen.remaining.push_back(remaining);
    seen.rows.push_back(run.absoluteRow);
    seen.widths.push_back(width);
    // The mark wraps at a byte: with 270 steps the first is 0x40 + 270 = 334, stored as 78. Marks
    // therefore repeat every 256 rows, and the logged rows and counts tell such steps apart.
    for (int i = 0; i < width; ++i) dest[i] = static_cast<std::uint8_t>(0x40 + remaining);
}

// With both step hooks null the engine moves the destination itself, one row down after each step.
constexpr AlterOp kMarkDown{recordPrepare, recordSetup, markRow, nullptr, nullptr};

struct PageCase {
    const char* what;
    int blocks;
    std::uint32_t emsKB;  // 0: none
    std::uint16_t rowBytes;
    // Byte, bit and row of the first corner, then of the second.
    Corners corners;
    int left, width, top, height;  // what the range means
};

// A page of 3 conventional bands and, with EMS, 2 more seen through the frame.
TestSystem makePage(const PageCase& c) {
    return TestSystem(alter_test::pageOptions(c.blocks, static_cast<int>(c.emsKB), c.rowBytes));
}

// The second corner's row is outside the range, and its byte counts only when its bit is past 0.
// So {3, 4, 10, 9, 1, 17} means bytes 3 to 9 and rows 10 to 16, 7 by 7, while a second corner at
// byte 6, bit 0 stops at byte 5.
const PageCase kPages[] = {
    {"one byte by one row", 3, 0, 128, {5, 0, 40, 6, 0, 41}, 5, 1, 40, 1},
    {"odd width, second corner past its first pel", 3, 0, 128, {3, 4, 10, 9, 1, 17}, 3, 7, 10, 7},
    {"corners chosen bottom right first", 3, 0, 128, {9, 1, 17, 3, 4, 10}, 3, 7, 10, 7},
    {"across the conventional bands", 3, 0, 128, {1, 0, 250, 6, 0, 520}, 1, 5, 250, 270},
    {"from conventional into EMS", 3, 64, 128, {120, 0, 700, 127, 5, 790}, 120, 8, 700, 90},
    {"between two EMS bands", 3, 64, 128, {0, 0, 1000, 11, 0, 1100}, 0, 11, 1000, 100},
    {"a wide page, EMS", 3, 64, 1024, {1000, 0, 60, 1023, 1, 100}, 1000, 24, 60, 40},
};

TEST(RowEngine, VisitsTheRangeRowByRowTopDownCountingTheStepsDown) {
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.what);
        TestSystem t = makePage(c);
        System& system = t.system();
        if (c.emsKB > 0) {
            ASSERT_TRUE(t.allocateEms(static_cast<std::int16_t>(c.emsKB)));
        }
        PagePicture model = alter_test::asymmetricPicture(system, 3);
        alter_test::writePage(system, model);
        alter_test::setRange(system, c.corners);
        seen = Seen{};
        runOnRange(system, kMarkDown);

        EXPECT_EQ(seen.prepared, 1);
        EXPECT_EQ(seen.setUp, 1);
        EXPECT_EQ(seen.heightAtSetup, c.height);
        EXPECT_EQ(seen.loopAtSetup, c.height);
        ASSERT_EQ(seen.remaining.size(), static_cast<std::size_t>(c.height));
        for (int i = 0; i < c.height; ++i) {
            EXPECT_EQ(seen.remaining[static_cast<std::size_t>(i)], c.height - i);
            EXPECT_EQ(seen.rows[static_cast<std::size_t>(i)], c.top + i);
            EXPECT_EQ(seen.widths[static_cast<std::size_t>(i)], c.width);
            for (int x = 0; x < c.width; ++x)
                model.at(c.top + i, c.left + x) = static_cast<std::uint8_t>(0x40 + c.height - i);
        }
        EXPECT_TRUE(alter_test::readPicture(system) == model);
    }
}

TEST(RowEngine, EmptyRangeBlopsAndRunsNoHook) {
    const Corners empty[] = {
        {4, 0, 10, 4, 0, 30},  // one column, both corners at its first pel: no byte
        {2, 0, 10, 8, 0, 10},  // one row: the second corner's row is outside
    };
    for (const Corners& c : empty) {
        TestSystem t;
        System& system = t.system();
        const PagePicture before = alter_test::asymmetricPicture(system);
        alter_test::writePage(system, before);
        // Takes up earlier blops, so that the one counted below comes from the run.
        alter_test::blopsHeard(system);
        alter_test::setRange(system, c);
        seen = Seen{};
        runOnRange(system, kMarkDown);
        EXPECT_EQ(seen.prepared, 0);
        EXPECT_EQ(seen.setUp, 0);
        EXPECT_TRUE(seen.remaining.empty());
        EXPECT_EQ(alter_test::blopsHeard(system), 1);
        EXPECT_TRUE(alter_test::readPicture(system) == before);
    }
}

TEST(RowEngine, SetupDecidesTheLoopCountAndBelowOneRunsOnce) {
    struct Case {
        int forced;
        std::vector<int> remaining;
    };
    // The last case runs 12 steps on a six-row range: the count that setup leaves decides, and the
    // height does not cap it. A count of 0 or -5 still gives one step, seen with remaining 1.
    const Case cases[] = {
        {0, {1}}, {-5, {1}}, {3, {3, 2, 1}}, {12, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        TestSystem t;
        System& system = t.system();
        alter_test::setRange(system, {2, 0, 20, 5, 0, 26});  // six rows
        seen = Seen{};
        seen.forceLoop = true;
        seen.forcedLoop = c.forced;
        runOnRange(system, kMarkDown);
        EXPECT_EQ(seen.remaining, c.remaining);
    }
}

TEST(RowEngine, CopiesTheCleanModeIntoTheRun) {
    for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}}) {
        TestSystem t;
        System& system = t.system();
        system.settings.setByteAt(Settings::kCleanMode, mode);
        alter_test::setRange(system, {0, 0, 0, 1, 0, 1});
        seen = Seen{};
        runOnRange(system, kMarkDown);
        EXPECT_EQ(seen.cleanMode, mode);
    }
}

// The source cursor climbs from the page's last row while the destination goes down: both
// cross band boundaries, through the two EMS windows at the same time.
constexpr int kSourceColumn = 20;
void sourceAtBottom(AlterRun& run) {
    run.placeSource(run.system.page.pageRows - 1, kSourceColumn);
}
void copyRow(AlterRun&, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    for (int i = 0; i < width; ++i) dest[i] = source[i];
}
void sourceUp(AlterRun& run) {
    run.sourceUp();
}
// The source climbs through its own step hook, while the null last hook leaves the destination on
// its default way down.
constexpr AlterOp kCopyReversed{sourceAtBottom, nullptr, copyRow, sourceUp, nullptr};

TEST(RowEngine, SourceAndDestinationCursorsMoveThroughBandsIndependently) {
    for (bool ems : {false, true}) {
        SCOPED_TRACE(ems ? "EMS through the frame" : "conventional");
        TestSystemOptions o;
        // Five bands of 256 rows either way: all conventional, or three conventional and two from
        // the 64 KB of EMS.
        o.blocks = ems ? 3 : 5;
        if (ems) o.emsKB = 1024;
        TestSystem t(o);
        System& system = t.system();
        if (ems) {
            ASSERT_TRUE(t.allocateEms(64));
        }
        ASSERT_EQ(system.page.pageRows, 5 * 256);
        const PagePicture before = alter_test::asymmetricPicture(system, 9);
        alter_test::writePage(system, before);
        // The destination takes bytes 3 to 10 and the source bytes 20 to 27. Their rows overlap
        // but their columns do not, so no step reads what another wrote and the model can copy
        // from `before`.
        alter_test::setRange(system, {3, 0, 100, 10, 3, 900});  // 8 bytes, 800 rows
        runOnRange(system, kCopyReversed);
        PagePicture model = before;
        // Step 0 copies row 1279 to row 100, step 799 copies row 480 to row 899.
        for (int i = 0; i < 800; ++i) {
            for (int x = 0; x < 8; ++x)
                model.at(100 + i, 3 + x) =
                    before.at(system.page.pageRows - 1 - i, kSourceColumn + x);
        }
        EXPECT_TRUE(alter_test::readPicture(system) == model);
    }
}

// The destination placed on the range's last row and moved up by stepDest.
void destAtBottom(AlterRun& run) {
    // Runs in the first hook, so the engine must keep a destination placed there rather than
    // return it to the top row.
    run.placeDest(run.top + run.height - 1, run.left);
}
void destUp(AlterRun& run) {
    run.destUp();
}
// The last hook replaces the default move down; if both took effect, the destination would stay on
// one row.
constexpr AlterOp kMarkUp{destAtBottom, nullptr, markRow, nullptr, destUp};

TEST(RowEngine, DestinationMovedUpCrossesBandsBackwards) {
    TestSystemOptions o;
    o.blocks = 2;
    o.emsKB = 1024;
    TestSystem t(o);
    System& system = t.system();
    ASSERT_TRUE(t.allocateEms(64));
    PagePicture model = alter_test::asymmetricPicture(system, 5);
    alter_test::writePage(system, model);
    // Bytes 7 and 8, rows 799 up to 200, which crosses the band boundaries at 768, 512 and 256;
    // the rows from 512 on lie in EMS.
    alter_test::setRange(system, {7, 0, 200, 9, 0, 800});
    seen = Seen{};
    runOnRange(system, kMarkUp);
    ASSERT_EQ(seen.rows.size(), 600u);
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(seen.rows[static_cast<std::size_t>(i)], 799 - i);
        // The bottom row gets the highest count: 0x40 + 600 = 664, stored as 152.
        for (int x = 0; x < 2; ++x)
            model.at(799 - i, 7 + x) = static_cast<std::uint8_t>(0x40 + 600 - i);
    }
    EXPECT_TRUE(alter_test::readPicture(system) == model);
}

}  // namespace
}  // namespace talven
