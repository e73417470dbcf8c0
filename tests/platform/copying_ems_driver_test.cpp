// The copying EMS driver of hosts without shared mappings: what a map leaves in the frame, what
// comes back after the frame showed other pages, a page moving between physical pages, and
// freed pages reading as zero.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ems.h"

namespace talven::platform {
namespace {

std::uint8_t* physicalPage(EmsDriver& ems, int physical) {
    return ems.frame() + static_cast<std::size_t>(physical) * kEmsPageBytes;
}

TEST(CopyingEmsDriver, PagesKeepTheirBytesWhileTheFrameShowsOthers) {
    CopyingEmsDriver ems(256);
    std::uint16_t handle = 0;
    ASSERT_EQ(ems.allocate(8, handle), ems::kOk);
    for (std::uint16_t logical = 0; logical < 8; ++logical) {
        ASSERT_EQ(ems.map(handle, logical, static_cast<std::uint8_t>(logical % 4)), ems::kOk);
        std::uint8_t* p = physicalPage(ems, logical % 4);
        p[0] = static_cast<std::uint8_t>(0x10 + logical);
        p[kEmsPageBytes - 1] = static_cast<std::uint8_t>(0xA0 + logical);
    }
    // Read back in another order and through other physical pages.
    for (std::uint16_t logical = 8; logical-- > 0;) {
        const auto physical = static_cast<std::uint8_t>(3 - logical % 4);
        ASSERT_EQ(ems.map(handle, logical, physical), ems::kOk);
        EXPECT_EQ(physicalPage(ems, physical)[0], 0x10 + logical);
        EXPECT_EQ(physicalPage(ems, physical)[kEmsPageBytes - 1], 0xA0 + logical);
    }
    EXPECT_EQ(ems.directPages(handle, 0, 1), nullptr);
}

TEST(CopyingEmsDriver, APageMappedIntoASecondPhysicalPageMovesThere) {
    CopyingEmsDriver ems(64);
    std::uint16_t handle = 0;
    ASSERT_EQ(ems.allocate(2, handle), ems::kOk);
    ASSERT_EQ(ems.map(handle, 0, 0), ems::kOk);
    physicalPage(ems, 0)[5] = 0x5A;
    ASSERT_EQ(ems.map(handle, 0, 2), ems::kOk);
    EXPECT_EQ(physicalPage(ems, 2)[5], 0x5A);
    physicalPage(ems, 2)[5] = 0x77;
    // Physical page 0 no longer holds the page: showing another one there loses nothing.
    ASSERT_EQ(ems.map(handle, 1, 0), ems::kOk);
    physicalPage(ems, 0)[5] = 0x11;
    ASSERT_EQ(ems.map(handle, 0, 1), ems::kOk);
    EXPECT_EQ(physicalPage(ems, 1)[5], 0x77);
}

TEST(CopyingEmsDriver, FreedPagesReadAsZeroAndCountsFollow) {
    CopyingEmsDriver ems(64);
    std::uint16_t handle = 0;
    std::uint16_t free = 0;
    std::uint16_t total = 0;
    ASSERT_EQ(ems.allocate(4, handle), ems::kOk);
    ASSERT_EQ(ems.pageCounts(free, total), ems::kOk);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(total, 4);
    std::uint16_t none = 0;
    EXPECT_EQ(ems.allocate(1, none), ems::kNotEnoughFreePages);
    ASSERT_EQ(ems.map(handle, 3, 1), ems::kOk);
    std::memset(physicalPage(ems, 1), 0xFF, kEmsPageBytes);
    ASSERT_EQ(ems.map(handle, 2, 1), ems::kOk);  // page 3's bytes go to the store
    ASSERT_EQ(ems.deallocate(handle), ems::kOk);
    ASSERT_EQ(ems.allocate(4, handle), ems::kOk);
    ASSERT_EQ(ems.map(handle, 3, 0), ems::kOk);
    EXPECT_EQ(physicalPage(ems, 0)[0], 0);
    EXPECT_EQ(physicalPage(ems, 0)[kEmsPageBytes - 1], 0);
    EXPECT_EQ(ems.map(handle, 4, 0), ems::kLogicalPageOutOfRange);
    EXPECT_EQ(ems.map(handle, 0, 4), ems::kPhysicalPageOutOfRange);
    EXPECT_EQ(ems.map(9, 0, 0), ems::kInvalidHandle);
}

}  // namespace
}  // namespace talven::platform
