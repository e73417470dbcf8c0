// The swap file: its DOS names, where it lies on the host, its length, pages at their offsets,
// the lock that keeps it from other tnems on the same drive, and why it could not be made.

#include "tnems/swap_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <vector>

#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

// Number 0 is spelled "@@" and the others as two digits with a leading zero, so 1 gives "01" and
// 42 gives "42"; the letter keeps the case it came in.
TEST(TnemsSwapFile, TakesTheDriveLetterOfTheCommandLineAsGiven) {
    EXPECT_EQ(swapFileDosName('c', 0), "c:\\$$$EMS@@.QZT");
    EXPECT_EQ(swapFileDosName('D', 0), "D:\\$$$EMS@@.QZT");
    EXPECT_EQ(swapFileDosName('d', 1), "d:\\$$$EMS01.QZT");
    EXPECT_EQ(swapFileDosName('C', 42), "C:\\$$$EMS42.QZT");
    EXPECT_EQ(swapFileDosName('c', 99), "c:\\$$$EMS99.QZT");
}

TEST(TnemsSwapFile, EveryNameIsADistinctDosNameInTheRoot) {
    std::vector<std::string> seen;
    for (unsigned number = 0; number < kSwapFileNames; ++number) {
        const std::string name = swapFileDosName('C', number);
        SCOPED_TRACE(name);
        // "C:\" then eight characters, a dot and three.
        ASSERT_EQ(name.size(), 3u + 8 + 1 + 3);
        // Nine fixed characters, the two that vary at positions 9 and 10, and the four of the
        // extension make up the 15.
        EXPECT_EQ(name.substr(0, 9), "C:\\$$$EMS");
        EXPECT_EQ(name.substr(11), ".QZT");
        // Counted before the name is added, or each name would find itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0);
        seen.push_back(name);
    }
}

TEST(TnemsSwapFile, LiesInTheDrivesRootUnderAnExistingNameOfAnyCase) {
    TempDirectory dir;
    EXPECT_EQ(swapFileHostPath(dir.path(), 0), dir.path() / "$$$EMS@@.QZT");
    EXPECT_EQ(swapFileHostPath(dir.path(), 7), dir.path() / "$$$EMS07.QZT");
    // The temporary stream closes at the end of the statement, so the file is on the disk before
    // the next lookup.
    std::ofstream(dir.path() / "$$$ems@@.qzt") << "old";
    std::ofstream(dir.path() / "$$$Ems07.Qzt") << "old";
    EXPECT_EQ(swapFileHostPath(dir.path(), 0), dir.path() / "$$$ems@@.qzt");
    EXPECT_EQ(swapFileHostPath(dir.path(), 7), dir.path() / "$$$Ems07.Qzt");
    // Number 8 has no file yet, so it gets the upper-case spelling whatever the other numbers
    // found.
    EXPECT_EQ(swapFileHostPath(dir.path(), 8), dir.path() / "$$$EMS08.QZT");
}

TEST(TnemsSwapFile, IsOneByteLongerThanItsPagesAndKeepsEachPageAtItsOffset) {
    TempDirectory dir;
    const auto path = dir.path() / "$$$EMS@@.QZT";
    std::ofstream(path) << std::string(300000, 'x');  // an old file is cut back
    // Four pages cut the 300000 bytes back to 65537, then 128 pages stretch the file to 2097153.
    // Each swap is destroyed at the end of its turn, so the next create on the same path does not
    // meet a live holder.
    for (std::uint16_t pages : {4, 128}) {
        std::optional<SwapFile> swap = madeSwapFile(SwapFile::create(path, pages));
        ASSERT_TRUE(swap.has_value());
        // Because of the extra byte, a read at page 4 of a 4-page file starts at 65536 and finds
        // one byte there, which is the partial read refused below.
        EXPECT_EQ(std::filesystem::file_size(path), pages * 16384u + 1);
    }
    std::optional<SwapFile> swap = madeSwapFile(SwapFile::create(path, 4));
    ASSERT_TRUE(swap.has_value());
    std::array<std::uint8_t, kPageBytes> page{};
    page.fill(0x3C);
    // A first byte unlike the rest shows a page that lands a little off its offset.
    page[0] = 0x11;
    ASSERT_TRUE(swap->writePage(2, page));
    std::array<std::uint8_t, kPageBytes> back{};
    ASSERT_TRUE(swap->readPage(2, back));
    EXPECT_EQ(back, page);
    // Page 1 was not written through this swap: it must read as zero, with neither the old 'x'
    // bytes nor the 0x11 still in the buffer.
    ASSERT_TRUE(swap->readPage(1, back));
    EXPECT_EQ(back[0], 0);
    // A second, independent open while the swap is still live: a written page must already be
    // visible in the file at 2 * 16384 = 32768.
    std::ifstream raw(path, std::ios::binary);
    raw.seekg(2 * 16384);
    EXPECT_EQ(raw.get(), 0x11);
    EXPECT_EQ(raw.get(), 0x3C);
    // A page past the end of the file is a failed read, not a short one.
    EXPECT_FALSE(swap->readPage(4, back));
    swap->remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    // Deleting a name alone would leave an open descriptor readable, so this shows that remove()
    // also ends reading through the object.
    EXPECT_FALSE(swap->readPage(0, back));
}

TEST(TnemsSwapFile, CannotBeCreatedWhereThereIsNoDirectory) {
    TempDirectory dir;
    const auto path = dir.path() / "missing" / "$$$EMS@@.QZT";
    const SwapFileResult made = SwapFile::create(path, 4);
    // The pointer looks into `made`, which therefore has to be a named variable that outlives it.
    const SwapFileError* error = std::get_if<SwapFileError>(&made);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->reason, SwapFileError::Reason::CannotOpen);
    EXPECT_EQ(error->hostError, ENOENT);
    EXPECT_EQ(error->text(), "cannot create " + path.string() + ": No such file or directory");
}

TEST(TnemsSwapFile, AFileAnotherHoldsIsNeitherCutBackNorTaken) {
    TempDirectory dir;
    const auto path = dir.path() / "$$$EMS@@.QZT";
    std::optional<SwapFile> holder = madeSwapFile(SwapFile::create(path, 8));
    ASSERT_TRUE(holder.has_value());
    std::array<std::uint8_t, kPageBytes> page{};
    // Page 7 starts at 114688, past the 65537 bytes a 4-page file would have, so cutting the file
    // back before finding it held would lose this page and fail the size check too.
    page.fill(0xA7);
    ASSERT_TRUE(holder->writePage(7, page));

    const SwapFileResult second = SwapFile::create(path, 4);
    const SwapFileError* error = std::get_if<SwapFileError>(&second);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->reason, SwapFileError::Reason::InUse);
    EXPECT_EQ(error->text(), path.string() + " is in use by another tnems");
    EXPECT_EQ(std::filesystem::file_size(path), 8 * 16384u + 1);
    std::array<std::uint8_t, kPageBytes> back{};
    ASSERT_TRUE(holder->readPage(7, back));
    EXPECT_EQ(back, page);

    // Once its holder has deleted it, the name is free again.
    holder->remove();
    std::optional<SwapFile> next = madeSwapFile(SwapFile::create(path, 4));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(std::filesystem::file_size(path), 4 * 16384u + 1);
}

TEST(TnemsSwapFile, EachHolderOnADriveGetsTheFirstFreeName) {
    TempDirectory dir;
    // A file left by a tnems that was killed is nobody's: it is taken again.
    std::ofstream(dir.path() / "$$$EMS@@.QZT") << std::string(100, 'x');
    std::vector<SwapFile> held;
    held.reserve(kSwapFileNames);
    for (const char* name : {"$$$EMS@@.QZT", "$$$EMS01.QZT", "$$$EMS02.QZT"}) {
        std::optional<SwapFile> swap = madeSwapFile(SwapFile::createInRoot(dir.path(), 4));
        ASSERT_TRUE(swap.has_value());
        EXPECT_EQ(swap->path(), dir.path() / name);
        EXPECT_EQ(std::filesystem::file_size(swap->path()), 4 * 16384u + 1);
        // The swap has to stay alive in `held`: it is what keeps its name taken, so that the next
        // turn moves on to the following one.
        held.push_back(std::move(*swap));
    }
    // The first one ends: the next tnems takes its name, and the others keep theirs.
    held.front().remove();
    std::optional<SwapFile> again = madeSwapFile(SwapFile::createInRoot(dir.path(), 4));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path(), dir.path() / "$$$EMS@@.QZT");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "$$$EMS01.QZT"));
    held.push_back(std::move(*again));

    // The removed first entry still counts in held.size(), so 101 entries mean 100 names in use.
    // Four are there now, three of them live, and the 97 added here take 03 to 99.
    while (held.size() < kSwapFileNames + 1) {
        std::optional<SwapFile> swap = madeSwapFile(SwapFile::createInRoot(dir.path(), 4));
        ASSERT_TRUE(swap.has_value()) << held.size();
        held.push_back(std::move(*swap));
    }
    EXPECT_EQ(held.back().path(), dir.path() / "$$$EMS99.QZT");
    const SwapFileResult none = SwapFile::createInRoot(dir.path(), 4);
    const SwapFileError* error = std::get_if<SwapFileError>(&none);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->reason, SwapFileError::Reason::NoFreeName);
    EXPECT_EQ(error->text(), "every swap file name in " + dir.path().string() +
                                 " ($$$EMS@@.QZT, $$$EMS01.QZT to $$$EMS99.QZT) is in use by "
                                 "another tnems");
}

}  // namespace
}  // namespace tnems::testing
