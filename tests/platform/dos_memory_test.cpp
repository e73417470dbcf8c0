// The memory arena and the program prefix, through the Dos calls the start-up code makes.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/break_signal.h"
#include "platform/dos.h"

namespace talven::platform {
namespace {

constexpr std::uint16_t kImageParagraphs = 16 + 4096;  // prefix and the default 64 KB image

class DosMemory : public ::testing::Test {
protected:
    explicit DosMemory(std::uint32_t kilobytes = 640) : dos_(config(kilobytes), breakSignal_) {}

    static DosConfig config(std::uint32_t kilobytes) {
        DosConfig config;
        config.drives = {{'C', std::filesystem::temp_directory_path()}};
        config.conventionalKB = kilobytes;
        return config;
    }

    // Shrinks the program to its prefix and image, as start-up does first.
    void shrinkProgram() { ASSERT_TRUE(dos_.resize(dos_.programSegment(), kImageParagraphs).ok()); }

    std::uint16_t allocateOk(std::uint16_t paragraphs) {
        const DosResult<std::uint16_t> block = dos_.allocate(paragraphs);
        EXPECT_TRUE(block.ok()) << paragraphs << " paragraphs";
        return block.value;
    }

    BreakSignal breakSignal_;
    Dos dos_;
};

TEST_F(DosMemory, ProgramOwnsAllMemoryUntilItShrinks) {
    // The first control block sits at 0070h, the program's prefix right behind it.
    EXPECT_EQ(dos_.programSegment(), 0x0071);
    const DosResult<std::uint16_t> nothing = dos_.allocate(1);
    EXPECT_EQ(nothing.error, DosError::InsufficientMemory);
    EXPECT_EQ(nothing.value, 0);

    shrinkProgram();
    // 640 KB is 40960 paragraphs; two control blocks and the program's block leave the rest.
    const std::uint16_t largest = 40960 - 1 - kImageParagraphs - 1;
    const DosResult<std::uint16_t> tooMuch = dos_.allocate(largest + 1);
    EXPECT_EQ(tooMuch.error, DosError::InsufficientMemory);
    EXPECT_EQ(tooMuch.value, largest);
    EXPECT_EQ(allocateOk(largest), 0x0071 + kImageParagraphs + 1);
}

TEST_F(DosMemory, FailedAllocationReportsTheLargestFreeBlockAndFirstFitFillsHoles) {
    shrinkProgram();
    const std::uint16_t a = allocateOk(1000);
    const std::uint16_t b = allocateOk(5000);
    const std::uint16_t c = allocateOk(1000);
    EXPECT_EQ(b, a + 1001);
    EXPECT_EQ(c, b + 5001);
    ASSERT_EQ(dos_.release(b), DosError::None);
    const std::uint16_t tail = 40960 - 1 - kImageParagraphs - 3 * 1 - 7000 - 1;

    const DosResult<std::uint16_t> refused = dos_.allocate(tail + 1);
    EXPECT_EQ(refused.error, DosError::InsufficientMemory);
    EXPECT_EQ(refused.value, tail);  // the tail, larger than the 5000-paragraph hole

    EXPECT_EQ(allocateOk(6000), c + 1001);  // too big for the hole: from the tail
    EXPECT_EQ(allocateOk(4000), b);         // first fit: the hole comes first
    const DosResult<std::uint16_t> again = dos_.allocate(0xFFFF);
    EXPECT_EQ(again.value, tail - 6001);  // the tail's rest beats the hole's rest of 999
}

TEST_F(DosMemory, ReleasedNeighboursJoinIntoOneBlock) {
    shrinkProgram();
    const std::uint16_t a = allocateOk(1000);
    const std::uint16_t b = allocateOk(1000);
    const std::uint16_t c = allocateOk(1000);
    ASSERT_EQ(dos_.release(a), DosError::None);
    ASSERT_EQ(dos_.release(b), DosError::None);
    // The two blocks and b's control block make one hole of 2001 paragraphs.
    EXPECT_EQ(allocateOk(2001), a);
    ASSERT_EQ(dos_.release(a), DosError::None);
    ASSERT_EQ(dos_.release(c), DosError::None);
    EXPECT_EQ(dos_.allocate(0xFFFF).value, 40960 - 1 - kImageParagraphs - 1);
}

TEST_F(DosMemory, ResizeGrowsIntoFreeSpaceBehindOrReportsTheMaximum) {
    shrinkProgram();
    const std::uint16_t x = allocateOk(1000);
    const std::uint16_t y = allocateOk(1000);

    const DosResult<std::uint16_t> blocked = dos_.resize(x, 1500);
    EXPECT_EQ(blocked.error, DosError::InsufficientMemory);
    EXPECT_EQ(blocked.value, 1000);  // an allocated block right behind: no room to grow

    ASSERT_EQ(dos_.release(y), DosError::None);
    const std::uint16_t reachable = 40960 - 1 - kImageParagraphs - 1;
    const DosResult<std::uint16_t> tooFar = dos_.resize(x, reachable + 1);
    EXPECT_EQ(tooFar.error, DosError::InsufficientMemory);
    EXPECT_EQ(tooFar.value, reachable);
    ASSERT_TRUE(dos_.resize(x, reachable).ok());  // all of it, the free block's header included
    EXPECT_EQ(dos_.allocate(1).value, 0);
    EXPECT_EQ(dos_.memory(x, std::uint32_t{reachable} * 16 + 1), nullptr);
    EXPECT_NE(dos_.memory(x, std::uint32_t{reachable} * 16), nullptr);

    ASSERT_TRUE(dos_.resize(x, 1500).ok());
    EXPECT_EQ(allocateOk(1), x + 1501);
    // Shrinking frees the tail of the block behind a new control block.
    ASSERT_TRUE(dos_.resize(x, 10).ok());
    EXPECT_EQ(allocateOk(1489), x + 11);
}

TEST_F(DosMemory, RefusesSegmentsThatStartNoAllocatedBlock) {
    shrinkProgram();
    const std::uint16_t x = allocateOk(100);
    for (const std::uint16_t segment :
         {std::uint16_t(x + 1), std::uint16_t(x - 1), std::uint16_t(0)}) {
        EXPECT_EQ(dos_.release(segment), DosError::InvalidBlock) << segment;
        EXPECT_EQ(dos_.resize(segment, 1).error, DosError::InvalidBlock) << segment;
    }
    ASSERT_EQ(dos_.release(x), DosError::None);
    EXPECT_EQ(dos_.release(x), DosError::InvalidBlock);  // already free
}

TEST_F(DosMemory, MemoryIsReachableOnlyInsideOneAllocatedBlock) {
    shrinkProgram();
    const std::uint16_t x = allocateOk(2);  // 32 bytes
    const std::uint16_t y = allocateOk(2);
    std::uint8_t* base = dos_.memory(x, 32);
    ASSERT_NE(base, nullptr);
    std::memset(base, 0x5A, 32);

    struct Case {
        std::uint16_t segment;
        std::uint32_t bytes;
        bool reachable;
    };
    const Case cases[] = {
        {x, 32, true},
        {x, 33, false},  // one byte into the next control block
        {std::uint16_t(x + 1), 16, true},
        {std::uint16_t(x + 1), 17, false},
        {std::uint16_t(x - 1), 1, false},  // x's own control block
        {std::uint16_t(y + 2), 1, false},  // the control block of the free rest
        {std::uint16_t(y + 3), 1, false},  // free memory
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_.memory(c.segment, c.bytes) != nullptr, c.reachable)
            << std::hex << c.segment << " +" << std::dec << c.bytes;
    }
    EXPECT_EQ(dos_.memory(std::uint16_t(x + 1), 16), base + 16);
    EXPECT_EQ(dos_.memory(x, 1)[31], 0x5A);
    ASSERT_EQ(dos_.release(x), DosError::None);
    EXPECT_EQ(dos_.memory(x, 1), nullptr);
}

class DosMemoryOfOneMegabyte : public DosMemory {
protected:
    DosMemoryOfOneMegabyte() : DosMemory(1024) {}
};

TEST_F(DosMemoryOfOneMegabyte, ArenaEndsBelowTheEmsPageFrame) {
    shrinkProgram();
    const std::uint16_t largest = dos_.allocate(0xFFFF).value;
    const std::uint16_t block = allocateOk(largest);
    EXPECT_EQ(std::uint32_t{block} + largest, 0xE000u);
    EXPECT_NE(dos_.memory(block, std::uint32_t{largest} * 16), nullptr);
}

TEST(DosMemoryConfig, RefusesMemoryTooSmallForTheProgramImage) {
    BreakSignal breakSignal;
    DosConfig config;
    config.drives = {{'C', std::filesystem::temp_directory_path()}};
    config.conventionalKB = 64;  // exactly the image, without room for its prefix
    EXPECT_THROW(Dos(config, breakSignal), std::invalid_argument);
}

TEST(DosProcess, CommandTailIsKeptInThePrefixAsDosStoresIt) {
    struct Case {
        std::string given;
        std::string stored;
    };
    const Case cases[] = {
        {"", ""},
        {" ?FR", " ?FR"},
        {std::string(200, 'A'), std::string(126, 'A')},
        {"AB\rCD", "AB"},
    };
    for (const Case& c : cases) {
        BreakSignal breakSignal;
        DosConfig config;
        config.drives = {{'C', std::filesystem::temp_directory_path()}};
        config.commandTail = c.given;
        Dos dos(config, breakSignal);
        const std::string expected = std::string(1, char(c.stored.size())) + c.stored + '\r';
        EXPECT_EQ(dos.commandTail(), expected) << c.given;
        const std::uint8_t* prefix = dos.memory(dos.programSegment(), 256);
        ASSERT_NE(prefix, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(prefix + 0x80), expected.size()),
                  expected);
    }
}

}  // namespace
}  // namespace talven::platform
