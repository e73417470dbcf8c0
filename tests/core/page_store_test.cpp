/*
 * Checks how the page store turns band numbers into pointers. A page is made of conventional
 * blocks followed by EMS bands of 32768 bytes, each two EMS pages long. A test sets primaryBand or
 * secondaryBand and then calls mapPrimary or mapSecondary for the address. Both cursors share two
 * windows in the EMS frame, recorded in windowLowBand and windowHighBand, so the tests count map
 * calls and make some fail to see that the records stay true. The rest covers taking and releasing
 * EMS and the stripe at the end of an erased page.
 */
#include "core/page_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "support/test_system.h"

namespace talven {
namespace {

using test::TestSystem;
using test::TestSystemOptions;

struct GeometryCase {
    int blocks;
    std::int16_t emsKB;
    std::uint16_t rowBytes;
    int bandCount;
    int rowsPerBand;
    int pageRows;
};

// A band holds 32768 / rowBytes rows, and 32 KB of EMS add one band. With 3 blocks, 512 KB and
// 256-byte rows that is 3 + 16 = 19 bands of 128 rows, or 2432 rows. For 148 bands of 256 rows the
// product 37888 is too large, and 127 whole bands give 32512.
TEST(PageStoreGeometry, LengthFollowsBlocksEmsAndWidth) {
    const GeometryCase cases[] = {
        {20, 0, 128, 20, 256, 5120},
        {20, 0, 1024, 20, 32, 640},
        {3, 512, 256, 19, 128, 2432},
        // 4 MB of EMS on a 1024-pel page would pass 32767 rows: the page stops at the last
        // whole band below that.
        {20, 4096, 128, 148, 256, 32512},
        {20, 4096, 1024, 148, 32, 4736},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.blocks << " blocks, " << c.emsKB << " KB EMS, " << c.rowBytes);
        // The driver has 8192 KB, more than any case asks for, so the request and not the driver
        // sets the length.
        TestSystem t(TestSystemOptions{c.blocks, 8192, c.rowBytes, {}});
        // A request for 0 KB is refused, so the cases without EMS must skip it.
        if (c.emsKB > 0) {
            ASSERT_TRUE(t.allocateEms(c.emsKB));
        }
        EXPECT_EQ(t.page().bandCount(), c.bandCount);
        EXPECT_EQ(t.page().rowsPerBand(), c.rowsPerBand);
        EXPECT_EQ(t.page().pageRows, c.pageRows);
    }
}

// Three blocks and 512 KB make bands 0 to 18. The band just past the end, one far past it and a
// negative one must all give a usable pointer, that of band 2.
TEST(PageStoreCursor, OutOfRangeBandsFallBackToLastConventionalBlock) {
    TestSystem t(TestSystemOptions{3, 512, 256, {}});
    ASSERT_TRUE(t.allocateEms(512));
    PageStore& page = t.page();
    page.primaryBand = 2;
    std::uint8_t* last = page.mapPrimary();
    for (std::int16_t band :
         {std::int16_t{-1}, static_cast<std::int16_t>(page.bandCount()), std::int16_t{500}}) {
        page.primaryBand = band;
        EXPECT_EQ(page.mapPrimary(), last) << band;
        // The fallback changes only the pointer and primaryWhere. The band number stays as the
        // caller set it, so it can be outside the page after a call.
        EXPECT_EQ(page.primaryBand, band);
        EXPECT_EQ(page.primaryWhere, BandWhere::Conventional);
        page.secondaryBand = band;
        EXPECT_EQ(page.mapSecondary(), last) << band;
    }
}

// Band 3 is the first behind the three blocks. With no EMS installed it must end at the last block
// too.
TEST(PageStoreCursor, EmsBandWithoutEmsFallsBack) {
    TestSystem t(TestSystemOptions{3, std::nullopt, 128, {}});
    PageStore& page = t.page();
    page.primaryBand = 2;
    std::uint8_t* last = page.mapPrimary();
    page.primaryBand = 3;
    EXPECT_EQ(page.mapPrimary(), last);
}

TEST(PageStoreCursor, AlternatingCursorsNeverRemap) {
    TestSystem t(TestSystemOptions{3, 1024, 128, {}});
    ASSERT_TRUE(t.allocateEms(1024));
    auto& controls = static_cast<platform::RamEmsDriver*>(t.machine().ems())->testControls();
    PageStore& page = t.page();
    page.secondaryBand = 5;
    std::uint8_t* source = page.mapSecondary();
    page.primaryBand = 9;
    std::uint8_t* destination = page.mapPrimary();
    // The count is taken once both bands are shown. From here each cursor must find its own band
    // still in a window; if they shared one window, every call would push the other's band out.
    const std::uint32_t mapsAfterFirst = controls.mapCalls;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(page.mapSecondary(), source);
        EXPECT_EQ(page.mapPrimary(), destination);
    }
    EXPECT_EQ(controls.mapCalls, mapsAfterFirst);
    // Both bands are in EMS, so different places mean different windows.
    EXPECT_NE(page.primaryWhere, page.secondaryWhere);
}

TEST(PageStoreCursor, EmsBandsKeepTheirBytesAcrossRemapping) {
    TestSystem t(TestSystemOptions{3, 1024, 128, {}});
    ASSERT_TRUE(t.allocateEms(1024));
    PageStore& page = t.page();
    // Write a distinct byte into every EMS band, through both cursors in turn.
    for (int band = 3; band < page.bandCount(); ++band) {
        page.primaryBand = static_cast<std::int16_t>(band);
        std::uint8_t* p = page.mapPrimary();
        // The first and last bytes of a band lie in its two different EMS pages, so a mistake in
        // either mapping shows. Bands run from 3 to 34, which leaves bit 7 free to tell the second
        // mark from the first.
        p[0] = static_cast<std::uint8_t>(band);
        p[kBandBytes - 1] = static_cast<std::uint8_t>(0x80 | band);
    }
    // Reading goes backwards and through the other cursor, so the bands meet the windows in
    // another order than when they were written.
    for (int band = page.bandCount() - 1; band >= 3; --band) {
        page.secondaryBand = static_cast<std::int16_t>(band);
        const std::uint8_t* p = page.mapSecondary();
        EXPECT_EQ(p[0], band);
        EXPECT_EQ(p[kBandBytes - 1], 0x80 | band);
    }
}

TEST(PageStoreCursor, EmsBandsKeepTheirBytesThroughTheCopyingDriver) {
    TestSystem t(TestSystemOptions{3, 1024, 128, {}});
    // The driver has to be exchanged before the allocation, because the page's handle belongs to
    // the driver that gave it.
    t.machine().installEms(std::make_unique<platform::CopyingEmsDriver>(1024));
    ASSERT_TRUE(t.allocateEms(1024));
    PageStore& page = t.page();
    for (int band = 3; band < page.bandCount(); ++band) {
        page.primaryBand = static_cast<std::int16_t>(band);
        std::uint8_t* p = page.mapPrimary();
        p[0] = static_cast<std::uint8_t>(band);
        p[kBandBytes - 1] = static_cast<std::uint8_t>(0x80 | band);
        // The other cursor on a band shown by the other window, as the row engines do.
        page.secondaryBand = static_cast<std::int16_t>(3 + (band - 3) / 2);
        // The second band is never ahead of the first, so its mark has already been written: with
        // band 9 the other cursor looks at 3 + 6 / 2 = 6.
        EXPECT_EQ(page.mapSecondary()[0], 3 + (band - 3) / 2);
    }
    for (int band = page.bandCount() - 1; band >= 3; --band) {
        page.secondaryBand = static_cast<std::int16_t>(band);
        const std::uint8_t* p = page.mapSecondary();
        EXPECT_EQ(p[0], band);
        EXPECT_EQ(p[kBandBytes - 1], 0x80 | band);
    }
}

TEST(PageStoreCursor, FailedMapFallsBackAndForgetsHalfMappedWindow) {
    TestSystem t(TestSystemOptions{3, 1024, 128, {}});
    ASSERT_TRUE(t.allocateEms(1024));
    auto& controls = static_cast<platform::RamEmsDriver*>(t.machine().ems())->testControls();
    PageStore& page = t.page();
    page.primaryBand = 2;
    // Band 2 is conventional, so fetching this pointer leaves both windows as they were.
    std::uint8_t* last = page.mapPrimary();
    // The records from before the failures. The later steps compare against them to see which
    // window was touched.
    const std::int16_t low = page.windowLowBand;
    const std::int16_t high = page.windowHighBand;

    // The first of the two map calls fails: nothing moved, the records stand.
    controls.failMaps = 1;
    page.primaryBand = 4;
    EXPECT_EQ(page.mapPrimary(), last);
    EXPECT_EQ(page.primaryWhere, BandWhere::Conventional);
    EXPECT_EQ(page.windowLowBand, low);
    EXPECT_EQ(page.windowHighBand, high);

    // The second one fails: the low window shows half of band 4, so it may no longer be
    // taken for the band it held before.
    controls.failMaps = 1;
    // One map call passes and the next one fails, so the low window ends up with only one of its
    // two pages changed.
    controls.passMaps = 1;
    page.primaryBand = 4;
    EXPECT_EQ(page.mapPrimary(), last);
    EXPECT_NE(page.windowLowBand, low);
    // It may not be recorded as band 4 either, since only half of that band arrived.
    EXPECT_NE(page.windowLowBand, 4);
    EXPECT_EQ(page.windowHighBand, high);

    // Asking for the old band again maps it afresh.
    const std::uint32_t before = controls.mapCalls;
    page.primaryBand = low;
    EXPECT_NE(page.mapPrimary(), last);
    // Two calls, one for each EMS page of the band. A record still naming the old band would have
    // saved the calls and returned a window with half of band 4 in it.
    EXPECT_EQ(controls.mapCalls, before + 2);
}

TEST(PageStoreCursor, InPlaceEmsBandsNeedNoMappingAndMatchTheFrame) {
    TestSystem t(TestSystemOptions{3, 1024, 128, {}, true});
    ASSERT_TRUE(t.allocateEms(1024));
    platform::EmsDriver* ems = t.machine().ems();
    auto& controls = static_cast<platform::RamEmsDriver*>(ems)->testControls();
    PageStore& page = t.page();
    // Counted after the allocation, so only calls made by moving the cursors would raise it.
    const std::uint32_t maps = controls.mapCalls;
    for (int band = 3; band < page.bandCount(); ++band) {
        page.primaryBand = static_cast<std::int16_t>(band);
        page.mapPrimary()[kBandBytes - 1] = static_cast<std::uint8_t>(band);
    }
    for (int band = 3; band < page.bandCount(); ++band) {
        page.secondaryBand = static_cast<std::int16_t>(band);
        EXPECT_EQ(page.mapSecondary()[kBandBytes - 1], band);
    }
    EXPECT_EQ(controls.mapCalls, maps);
    // The same bytes through the frame: band 7 is logical pages 8 and 9.
    ASSERT_EQ(ems->map(page.emsHandle, 9, 3), platform::ems::kOk);
    // Band 7 is the fifth EMS band. Its second page now fills the last quarter of the 64 KB frame,
    // so the band's last byte lies at 4 * 16384 - 1 = 65535.
    EXPECT_EQ(ems->frame()[4 * platform::kEmsPageBytes - 1], 7);
}

TEST(PageStoreAllocation, RefusesTooSmallAndTooLargeRequests) {
    TestSystem t(TestSystemOptions{3, 256, 128, {}});
    auto& controls = static_cast<platform::RamEmsDriver*>(t.machine().ems())->testControls();
    // 8 KB is less than one 16 KB page. The request is turned down before the driver is even asked
    // how many pages are free.
    EXPECT_FALSE(t.allocateEms(8));
    EXPECT_EQ(controls.allocateCalls, 0u);
    EXPECT_EQ(controls.pageCountCalls, 0u);

    EXPECT_FALSE(t.allocateEms(512));  // 32 pages asked, 16 free
    EXPECT_EQ(controls.allocateCalls, 0u);
    // The refused request still leaves the free count it learned, while emsPages stays 0 because
    // nothing is held.
    EXPECT_EQ(t.page().emsFree, 16);
    EXPECT_EQ(t.page().emsPages, 0);

    EXPECT_FALSE(t.allocateEms(0));
    EXPECT_FALSE(t.allocateEms(-64));
}

TEST(PageStoreAllocation, AllocationClearsPagesAndReleaseGivesThemBack) {
    TestSystem t(TestSystemOptions{3, 512, 128, {}});
    // The driver has 512 KB, which is 32 pages. Taking 256 KB uses 16 and leaves 16.
    ASSERT_TRUE(t.allocateEms(256));
    PageStore& page = t.page();
    EXPECT_EQ(page.emsPages, 16);
    EXPECT_EQ(page.emsFree, 16);
    // Clearing goes through the frame, so the last two bands cleared, 9 and 10 of 11, are still
    // shown and the records must say so.
    EXPECT_EQ(page.windowLowBand, page.bandCount() - 2);
    EXPECT_EQ(page.windowHighBand, page.bandCount() - 1);
    for (int band = 3; band < page.bandCount(); ++band) {
        page.primaryBand = static_cast<std::int16_t>(band);
        const std::uint8_t* p = page.mapPrimary();
        EXPECT_TRUE(std::all_of(p, p + kBandBytes, [](std::uint8_t b) { return b == 0; })) << band;
    }
    EXPECT_TRUE(page.emsRelease());
    EXPECT_EQ(page.emsPages, 0);
    EXPECT_EQ(page.emsFree, 32);
    // Nothing is held any more, so a second release reports failure.
    EXPECT_FALSE(page.emsRelease());
    std::uint16_t free = 0, total = 0;
    t.machine().ems()->pageCounts(free, total);
    // The driver is asked itself, which shows that the pages went back and not only that the page
    // store's numbers changed.
    EXPECT_EQ(free, total);
}

// Every driver that says it hands out cleared pages does so also for pages that were used and
// given back: the page store may then take them unseen.
TEST(PageStoreAllocation, PagesTakenAsTheyAreReadZeroAfterAnEarlierUse) {
    struct DriverCase {
        const char* name;
        std::function<std::unique_ptr<platform::EmsDriver>()> make;
    };
    const DriverCase drivers[] = {
        {"built in, in place", [] { return platform::makeBuiltInEms(512, 0xE000, true); }},
        {"built in, through the frame",
         [] { return platform::makeBuiltInEms(512, 0xE000, false); }},
        {"copying", [] { return std::make_unique<platform::CopyingEmsDriver>(512, 0xE000); }},
        {"in place only", [] { return platform::makeInPlaceEms(512, 0xE000); }},
    };
    for (const DriverCase& d : drivers) {
        SCOPED_TRACE(d.name);
        TestSystem t(TestSystemOptions{3, std::nullopt, 128, {}});
        // The test system starts without EMS here, so that each case can put in its own driver
        // before the first allocation.
        t.machine().installEms(d.make());
        platform::EmsDriver& ems = *t.machine().ems();
        ASSERT_TRUE(ems.handsOutClearedPages());
        PageStore& page = t.page();
        ASSERT_TRUE(t.allocateEms(256));
        for (int band = 3; band < page.bandCount(); ++band) {
            page.primaryBand = static_cast<std::int16_t>(band);
            // Every byte of every EMS band is made non-zero, so a page handed out again without
            // clearing cannot pass by chance.
            std::memset(page.mapPrimary(), 0xA5, kBandBytes);
        }
        // Through the frame, the last band written is still shown when the pages go back.
        ASSERT_TRUE(page.emsRelease());
        // With AlreadyZero the page store does no clearing of its own, so the zeros found below
        // must come from the driver.
        ASSERT_TRUE(page.emsAllocate(EmsClearing::AlreadyZero));
        // Nothing was cleared through the frame: neither window shows a band.
        EXPECT_EQ(page.windowLowBand, 0);
        EXPECT_EQ(page.windowHighBand, 0);
        // The call names no size, yet the page is as long as before: 256 KB make 8 bands behind
        // the 3 blocks.
        EXPECT_EQ(page.bandCount(), 3 + 8);
        for (int band = 3; band < page.bandCount(); ++band) {
            page.primaryBand = static_cast<std::int16_t>(band);
            const std::uint8_t* p = page.mapPrimary();
            EXPECT_TRUE(std::all_of(p, p + kBandBytes, [](std::uint8_t b) { return b == 0; }))
                << band;
        }
    }
}

// The end-of-page stripe: 64 groups of FF 0F FF 0F and 30 copies of a pattern word that
// rotates right by one bit from group to group.
void expectStripe(const std::uint8_t* band) {
    std::uint16_t pattern = 0x0F0F;
    for (int g = 0; g < 64; ++g) {
        // The stripe is the last 4096 bytes of the 32768-byte band: 28672 + 64 * 64 is exactly its
        // end.
        const std::uint8_t* group = band + 28672 + g * 64;
        ASSERT_EQ(group[0], 0xFF);
        ASSERT_EQ(group[1], 0x0F);
        ASSERT_EQ(group[2], 0xFF);
        ASSERT_EQ(group[3], 0x0F);
        for (int w = 0; w < 30; ++w) {
            // Each word is stored low byte first.
            ASSERT_EQ(group[4 + 2 * w], pattern & 0xFF) << "group " << g;
            ASSERT_EQ(group[5 + 2 * w], pattern >> 8) << "group " << g;
        }
        // The bit that falls out on the right comes back on the left: 0F0Fh becomes 8787h and then
        // C3C3h. After eight groups the word is 0F0Fh again.
        pattern = static_cast<std::uint16_t>((pattern >> 1) | ((pattern & 1) << 15));
    }
}

TEST(PageStoreErase, LeavesOnlyTheStripeInTheLastRows) {
    for (std::uint16_t rowBytes : {std::uint16_t{128}, std::uint16_t{1024}}) {
        SCOPED_TRACE(rowBytes);
        TestSystem t(TestSystemOptions{4, 256, rowBytes, {}});
        ASSERT_TRUE(t.allocateEms(256));
        PageStore& page = t.page();
        page.erasePage();
        EXPECT_EQ(page.primaryBand, 0);
        EXPECT_EQ(page.secondaryBand, 0);
        const int stripeRows = 4096 / rowBytes;  // 32 rows at 1024 pels, 4 at 8192
        // With 128-byte rows the page has 12 * 256 = 3072 rows and the stripe begins at row 3040,
        // which is row 224 of the last band. At 1024 bytes there are 384 rows and it begins at
        // 380.
        for (int r = 0; r < page.pageRows; ++r) {
            page.secondaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
            // The pointer is fetched anew for each row, because it is valid only for the band the
            // cursor stands on.
            const std::uint8_t* row = page.mapSecondary() + (r % page.rowsPerBand()) * rowBytes;
            const bool inStripe = r >= page.pageRows - stripeRows;
            const bool anySet =
                std::any_of(row, row + rowBytes, [](std::uint8_t b) { return b != 0; });
            // This fails for a set bit above the stripe and equally for an empty row inside it.
            ASSERT_EQ(anySet, inStripe) << "row " << r;
        }
        page.secondaryBand = static_cast<std::int16_t>(page.bandCount() - 1);
        expectStripe(page.mapSecondary());
    }
}

TEST(PageStoreErase, ClearConventionalLeavesEmsBandsAlone) {
    TestSystem t(TestSystemOptions{3, 256, 128, {}});
    ASSERT_TRUE(t.allocateEms(256));
    PageStore& page = t.page();
    // Band 4 lies behind the three conventional blocks, so its mark must survive the clearing.
    page.primaryBand = 4;
    page.mapPrimary()[100] = 0x5A;
    page.clearConventional();
    page.secondaryBand = 0;
    EXPECT_EQ(page.mapSecondary()[0], 0);  // the test blocks start filled with A5h
    page.secondaryBand = 4;
    EXPECT_EQ(page.mapSecondary()[100], 0x5A);
    page.secondaryBand = static_cast<std::int16_t>(page.bandCount() - 1);
    // Allocation leaves the last band all zero, as the allocation test shows, so the stripe comes
    // from clearConventional. It is written although that band is in EMS, and is the one thing the
    // call changes there in this test.
    expectStripe(page.mapSecondary());
}

}  // namespace
}  // namespace talven
