// The in-place EMS driver of the converter: a handle's pages side by side on the board, two
// handles apart, given-back pages reading as zero, counts, and a frame that never shows a page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/ems.h"

namespace talven::platform {
namespace {

bool allZero(const std::uint8_t* p, std::size_t bytes) {
    return std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; });
}

TEST(InPlaceEmsDriver, HandlesGetPagesOfTheirOwnThatReadZeroAgainOnceGivenBack) {
    InPlaceEmsDriver ems(256);  // 16 pages
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    ASSERT_EQ(ems.allocate(4, a), ems::kOk);
    ASSERT_EQ(ems.allocate(8, b), ems::kOk);
    EXPECT_NE(a, b);
    std::uint8_t* pagesA = ems.directPages(a, 0, 4);
    std::uint8_t* pagesB = ems.directPages(b, 0, 8);
    ASSERT_NE(pagesA, nullptr);
    ASSERT_NE(pagesB, nullptr);
    EXPECT_EQ(ems.directPages(a, 1, 2), pagesA + kEmsPageBytes);
    EXPECT_TRUE(allZero(pagesA, 4 * kEmsPageBytes));
    std::memset(pagesA, 0xA5, 4 * kEmsPageBytes);
    std::memset(pagesB, 0x5A, 8 * kEmsPageBytes);
    EXPECT_EQ(pagesA[4 * kEmsPageBytes - 1], 0xA5);  // B's pages lie elsewhere

    std::uint16_t free = 0;
    std::uint16_t total = 0;
    ASSERT_EQ(ems.pageCounts(free, total), ems::kOk);
    EXPECT_EQ(free, 4);
    EXPECT_EQ(total, 16);
    std::uint16_t none = 0;
    EXPECT_EQ(ems.allocate(5, none), ems::kNotEnoughFreePages);

    // A's pages go back and come again, cleared; B keeps its bytes.
    ASSERT_TRUE(ems.handsOutClearedPages());
    ASSERT_EQ(ems.deallocate(a), ems::kOk);
    EXPECT_EQ(ems.directPages(a, 0, 1), nullptr);
    ASSERT_EQ(ems.allocate(4, a), ems::kOk);
    ASSERT_EQ(ems.directPages(a, 0, 4), pagesA);
    EXPECT_TRUE(allZero(pagesA, 4 * kEmsPageBytes));
    EXPECT_EQ(pagesB[0], 0x5A);
    EXPECT_EQ(pagesB[8 * kEmsPageBytes - 1], 0x5A);

    EXPECT_EQ(ems.directPages(b, 7, 2), nullptr);  // past the handle's pages
    EXPECT_EQ(ems.directPages(b, 0, 0), nullptr);
    EXPECT_EQ(ems.deallocate(9), ems::kInvalidHandle);
}

TEST(InPlaceEmsDriver, TheFrameNeverShowsAPage) {
    InPlaceEmsDriver ems(64);
    std::uint16_t handle = 0;
    ASSERT_EQ(ems.allocate(4, handle), ems::kOk);
    std::memset(ems.directPages(handle, 0, 4), 0xFF, 4 * kEmsPageBytes);
    EXPECT_EQ(ems.map(handle, 0, 0), ems::kHardwareFailure);
    EXPECT_EQ(ems.map(handle, 0, 4), ems::kPhysicalPageOutOfRange);
    EXPECT_EQ(ems.map(9, 0, 0), ems::kInvalidHandle);
    EXPECT_TRUE(allZero(ems.frame(), kEmsFrameBytes));
    std::uint16_t segment = 0;
    ASSERT_EQ(ems.pageFrame(segment), ems::kOk);
    EXPECT_EQ(segment, 0xE000);
}

}  // namespace
}  // namespace talven::platform
