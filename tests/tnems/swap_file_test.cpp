// The swap file: its DOS name, where it lies on the host, its length, and pages at their
// offsets.

#include "tnems/swap_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

TEST(TnemsSwapFile, TakesTheDriveLetterOfTheCommandLineAsGiven) {
    EXPECT_EQ(swapFileDosName('c'), "c:\\$$$EMS@@.QZT");
    EXPECT_EQ(swapFileDosName('D'), "D:\\$$$EMS@@.QZT");
}

TEST(TnemsSwapFile, LiesInTheDrivesRootUnderAnExistingNameOfAnyCase) {
    TempDirectory dir;
    EXPECT_EQ(swapFileHostPath(dir.path()), dir.path() / "$$$EMS@@.QZT");
    std::ofstream(dir.path() / "$$$ems@@.qzt") << "old";
    EXPECT_EQ(swapFileHostPath(dir.path()), dir.path() / "$$$ems@@.qzt");
}

TEST(TnemsSwapFile, IsOneByteLongerThanItsPagesAndKeepsEachPageAtItsOffset) {
    TempDirectory dir;
    const auto path = dir.path() / "$$$EMS@@.QZT";
    std::ofstream(path) << std::string(300000, 'x');  // an old file is cut back
    for (std::uint16_t pages : {4, 128}) {
        std::optional<SwapFile> swap = SwapFile::create(path, pages);
        ASSERT_TRUE(swap.has_value());
        EXPECT_EQ(std::filesystem::file_size(path), pages * 16384u + 1);
    }
    std::optional<SwapFile> swap = SwapFile::create(path, 4);
    ASSERT_TRUE(swap.has_value());
    std::array<std::uint8_t, kPageBytes> page{};
    page.fill(0x3C);
    page[0] = 0x11;
    ASSERT_TRUE(swap->writePage(2, page));
    std::array<std::uint8_t, kPageBytes> back{};
    ASSERT_TRUE(swap->readPage(2, back));
    EXPECT_EQ(back, page);
    ASSERT_TRUE(swap->readPage(1, back));
    EXPECT_EQ(back[0], 0);
    std::ifstream raw(path, std::ios::binary);
    raw.seekg(2 * 16384);
    EXPECT_EQ(raw.get(), 0x11);
    EXPECT_EQ(raw.get(), 0x3C);
    // A page past the end of the file is a failed read, not a short one.
    EXPECT_FALSE(swap->readPage(4, back));
    swap->remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(swap->readPage(0, back));
}

TEST(TnemsSwapFile, CannotBeCreatedWhereThereIsNoDirectory) {
    TempDirectory dir;
    EXPECT_FALSE(SwapFile::create(dir.path() / "missing" / "$$$EMS@@.QZT", 4).has_value());
}

}  // namespace
}  // namespace tnems::testing
