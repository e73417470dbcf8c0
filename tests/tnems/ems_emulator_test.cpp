// The EMS functions tnems answers, over a page file in memory: statuses and their order of
// checks, the stack of handles and pages, what a map reads and writes, save and restore, and
// the cases the per-handle slots alone would get wrong.

#include "tnems/ems_emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

constexpr std::uint16_t kPassedMarker = 0xBEEF;

class Rig {
public:
    explicit Rig(std::uint16_t pages, bool previousDriver = true) : memory(pages), file(memory) {
        PreviousHandler previous;
        if (previousDriver) {
            previous = [this](const Registers& in) -> std::optional<Registers> {
                passed.push_back(in);
                Registers out = in;
                out.bx = kPassedMarker;
                return out;
            };
        }
        emulator = std::make_unique<EmsEmulator>(pages, frame.span(), file, previous);
    }
    Registers call(Registers in) { return emulator->call(in); }
    std::uint8_t status(Registers in) { return call(in).ah(); }
    std::uint16_t allocate(std::uint16_t pages) {
        const Registers out = call(ems(0x43, 0, pages));
        EXPECT_EQ(out.ah(), 0) << "allocating " << pages;
        return out.dx;
    }
    std::uint8_t map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) {
        return status(ems(0x44, physical, logical, handle));
    }

    SharedFrame frame;
    MemoryFile memory;
    CountingFile file;
    std::vector<Registers> passed;
    std::unique_ptr<EmsEmulator> emulator;
};

struct CallCase {
    const char* what;
    std::uint16_t pages;
    std::vector<Registers> before;  // run first, whatever they answer
    Registers call;
    Registers expected;
};

std::vector<Registers> repeat(Registers r, int times) {
    return std::vector<Registers>(static_cast<std::size_t>(times), r);
}

TEST(EmsEmulator, AnswersEachFunctionWithItsStatusInTheOrderOfItsChecks) {
    const Registers alloc1 = ems(0x43, 0, 1);
    const std::vector<CallCase> cases = {
        {"get status", 4, {}, ems(0x40), {0x0000, 0, 0}},
        {"get page frame", 4, {}, ems(0x41), {0x0000, 0xE000, 0}},
        {"page counts after 3 of 8 pages", 8, {ems(0x43, 0, 3)}, ems(0x42), {0x0000, 5, 8}},
        {"get version", 4, {}, ems(0x46, 0x77), {0x0032, 0, 0}},
        {"handle count", 8, {alloc1, alloc1}, ems(0x4B), {0x0000, 2, 0}},
        {"allocate 5 pages when 4 are free", 4, {}, ems(0x43, 0, 5), {0x8700, 5, 0}},
        {"a 21st handle", 128, repeat(alloc1, 20), alloc1, {0x8500, 1, 0}},
        {"too many pages comes before too many handles",
         128,
         repeat(alloc1, 20),
         ems(0x43, 0, 200),
         {0x8700, 200, 0}},
        {"too many handles comes before zero pages",
         128,
         repeat(alloc1, 20),
         ems(0x43, 0, 0),
         {0x8500, 0, 0}},
        {"allocate 0 pages", 4, {}, ems(0x43, 0, 0), {0x8900, 0, 0}},
        {"a count of 8000h is negative, not large",
         4,
         {},
         ems(0x43, 0, 0x8000),
         {0x8900, 0x8000, 0}},
        {"the first handle is 107", 4, {}, ems(0x43, 0, 2), {0x0000, 2, 107}},
        {"the next handle is 108", 4, {alloc1}, alloc1, {0x0000, 1, 108}},
        {"a released handle's number is given again",
         4,
         {alloc1, ems(0x45, 0, 0, 107)},
         alloc1,
         {0x0000, 1, 107}},
        {"deallocate a handle never given", 4, {}, ems(0x45, 0, 0, 107), {0x8300, 0, 107}},
        {"deallocate a handle twice",
         4,
         {alloc1, ems(0x45, 0, 0, 107)},
         ems(0x45, 0, 0, 107),
         {0x8300, 0, 107}},
        {"map into physical page 4", 4, {alloc1}, ems(0x44, 4, 0, 107), {0x8B04, 0, 107}},
        {"the physical page is checked before the handle",
         4,
         {},
         ems(0x44, 4, 0, 0x1FF),
         {0x8B04, 0, 0x1FF}},
        {"map a logical page past the handle's",
         4,
         {ems(0x43, 0, 2)},
         ems(0x44, 0, 2, 107),
         {0x8A00, 2, 107}},
        {"logical page FFFFh counts as negative",
         4,
         {alloc1},
         ems(0x44, 1, 0xFFFF, 107),
         {0x8A01, 0xFFFF, 107}},
        {"map for a handle of ours that no allocation gave",
         4,
         {},
         ems(0x44, 0, 0, 0x1FF),
         {0x8A00, 0, 0x1FF}},
        {"function 4Ch for a handle of ours", 4, {alloc1}, ems(0x4C, 0, 0, 107), {0x8400, 0, 107}},
        {"function 49h for a handle of ours", 4, {alloc1}, ems(0x49, 0, 0, 107), {0x8400, 0, 107}},
        {"function 4Ah for a handle of ours", 4, {alloc1}, ems(0x4A, 0, 0, 107), {0x8400, 0, 107}},
        {"function 3Fh", 4, {}, ems(0x3F), {0x8400, 0, 0}},
        {"function 4Dh", 4, {}, ems(0x4D, 0, 0, 107), {0x8400, 0, 107}},
        {"restore with no map saved", 4, {alloc1}, ems(0x48, 0, 0, 107), {0x8E00, 0, 107}},
        {"save for a handle outside the table", 4, {}, ems(0x47, 0, 0, 0x1FF), {0x8300, 0, 0x1FF}},
        {"restore for a handle outside the table",
         4,
         {},
         ems(0x48, 0, 0, 0x1FF),
         {0x8300, 0, 0x1FF}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.pages);
        for (const Registers& r : c.before) rig.call(r);
        EXPECT_EQ(rig.call(c.call), c.expected);
        EXPECT_TRUE(rig.passed.empty());
    }
}

TEST(EmsEmulator, CallsForLowHandlesGoUnchangedToThePreviousDriver) {
    for (std::uint8_t function : {0x44, 0x45, 0x47, 0x48, 0x49, 0x4A, 0x4C}) {
        // Only the low byte of the handle counts: 016Ah is 106, 016Bh is 107.
        for (std::uint16_t handle : {0x0000, 0x0003, 0x006A, 0x016A}) {
            SCOPED_TRACE(::testing::Message() << std::hex << int(function) << " " << handle);
            Rig rig(4);
            rig.allocate(1);
            const Registers in = ems(function, 1, 0x1234, handle);
            Registers expected = in;
            expected.bx = kPassedMarker;
            EXPECT_EQ(rig.call(in), expected);
            ASSERT_EQ(rig.passed.size(), 1u);
            EXPECT_EQ(rig.passed[0], in);
            EXPECT_EQ(rig.emulator->currentHandle(), 0);  // not a map of ours
        }
    }
    Rig rig(4);
    rig.allocate(1);
    // 016Bh has the low byte of handle 107: the call is ours, though no record answers it.
    EXPECT_EQ(rig.status(ems(0x44, 0, 0, 0x016B)), 0x8A);
    EXPECT_TRUE(rig.passed.empty());
}

TEST(EmsEmulator, LowHandlesWithNoPreviousDriverAreInvalid) {
    Rig rig(4, /*previousDriver=*/false);
    EXPECT_EQ(rig.call(ems(0x44, 0, 0, 3)), (Registers{0x8300, 0, 3}));
    EXPECT_EQ(rig.call(ems(0x4C, 0, 0, 3)), (Registers{0x8300, 0, 3}));
}

TEST(EmsEmulator, PagesOfEachHandleFollowThePagesOfTheOneBefore) {
    Rig rig(8);
    const std::uint16_t a = rig.allocate(3);
    const std::uint16_t b = rig.allocate(2);
    ASSERT_EQ(rig.map(b, 1, 0), 0);
    ASSERT_EQ(rig.map(a, 2, 1), 0);
    EXPECT_EQ(rig.file.readPages, (std::vector<std::uint16_t>{4, 2}));
    EXPECT_EQ(rig.frame.page(0)[0], 5);  // MemoryFile page 4 holds bytes 5
    EXPECT_EQ(rig.frame.page(1)[kPageBytes - 1], 3);
}

TEST(EmsEmulator, MappingThePageASlotHoldsTouchesNoFile) {
    Rig rig(4);
    const std::uint16_t h = rig.allocate(1);
    ASSERT_EQ(rig.map(h, 0, 1), 0);
    rig.frame.page(1)[10] = 0x55;  // even a changed page stays where it is
    ASSERT_EQ(rig.map(h, 0, 1), 0);
    EXPECT_EQ(rig.file.reads, 1);
    EXPECT_EQ(rig.file.writes, 0);
    EXPECT_EQ(rig.frame.page(1)[10], 0x55);
}

TEST(EmsEmulator, WritesBackAPageOnlyWhenItChanged) {
    struct Change {
        const char* what;
        std::function<void(std::uint8_t*)> apply;
        int writes;
    };
    const std::vector<Change> changes = {
        {"untouched", [](std::uint8_t*) {}, 0},
        {"a byte rewritten with its own value",
         [](std::uint8_t* p) {
             const std::uint8_t same = p[7];
             p[7] = same;
         },
         0},
        {"one byte up", [](std::uint8_t* p) { ++p[100]; }, 1},
        // The byte sum cannot see these two.
        {"one byte up and another down", [](std::uint8_t* p) { ++p[0], --p[1]; }, 1},
        {"two bytes swapped", [](std::uint8_t* p) { p[0] = 0x10, p[1] = 0x01; }, 1},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Rig rig(4);
        const std::uint16_t h = rig.allocate(2);
        ASSERT_EQ(rig.map(h, 0, 2), 0);
        rig.frame.page(2)[0] = 0x01;  // so that a swap of bytes 0 and 1 changes the page
        rig.frame.page(2)[1] = 0x10;
        ASSERT_EQ(rig.map(h, 1, 2), 0);  // written back: bytes 0 and 1 now on file
        ASSERT_EQ(rig.map(h, 0, 2), 0);
        rig.file.writes = 0;
        c.apply(rig.frame.page(2));
        std::vector<std::uint8_t> expected(rig.frame.page(2), rig.frame.page(2) + kPageBytes);
        ASSERT_EQ(rig.map(h, 1, 2), 0);
        EXPECT_EQ(rig.file.writes, c.writes);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.memory.page(0).begin()));
    }
}

TEST(EmsEmulator, TwoHandlesSharingAPhysicalPageBothKeepWhatWasWritten) {
    Rig rig(4);
    const std::uint16_t a = rig.allocate(1);
    const std::uint16_t b = rig.allocate(1);
    ASSERT_EQ(rig.map(a, 0, 0), 0);
    rig.frame.page(0)[0] = 0xAA;
    ASSERT_EQ(rig.map(b, 0, 0), 0);  // a's page goes to the file first
    EXPECT_EQ(rig.frame.page(0)[0], 2);
    rig.frame.page(0)[0] = 0xBB;
    // a's own slot still names its page, but the frame holds b's: a real map is needed.
    ASSERT_EQ(rig.map(a, 0, 0), 0);
    EXPECT_EQ(rig.frame.page(0)[0], 0xAA);
    ASSERT_EQ(rig.map(b, 0, 0), 0);
    EXPECT_EQ(rig.frame.page(0)[0], 0xBB);
}

TEST(EmsEmulator, APageMappedIntoASecondPhysicalPageMovesThereWithItsChanges) {
    Rig rig(4);
    const std::uint16_t h = rig.allocate(2);
    ASSERT_EQ(rig.map(h, 0, 0), 0);
    rig.frame.page(0)[5] = 0x77;
    ASSERT_EQ(rig.map(h, 0, 3), 0);
    EXPECT_EQ(rig.frame.page(3)[5], 0x77);
    EXPECT_EQ(rig.file.reads, 1);
    EXPECT_EQ(rig.file.writes, 0);
    EXPECT_EQ(rig.emulator->resident(0), std::nullopt);
    EXPECT_EQ(rig.emulator->resident(3), 0);
    // What is written through the physical page it left is nobody's and never reaches a page.
    rig.frame.page(0)[5] = 0x99;
    ASSERT_EQ(rig.map(h, 1, 0), 0);
    ASSERT_EQ(rig.map(h, 1, 3), 0);  // page 0 leaves the frame: written once, with 77h
    EXPECT_EQ(rig.memory.page(0)[5], 0x77);
    EXPECT_EQ(rig.file.writtenPages, (std::vector<std::uint16_t>{0}));
}

TEST(EmsEmulator, HandlesReleasedOutOfOrderKeepTheHandlesAboveThemWhole) {
    Rig rig(8);
    const std::uint16_t a = rig.allocate(2);  // pages 0, 1
    const std::uint16_t b = rig.allocate(2);  // pages 2, 3
    ASSERT_EQ(rig.map(b, 0, 0), 0);
    rig.frame.page(0)[0] = 0xB0;
    ASSERT_EQ(rig.status(ems(0x45, 0, 0, a)), 0);
    EXPECT_EQ(rig.call(ems(0x4B)).bx, 1);
    // a's pages and number stay taken while b sits above them on the stack.
    EXPECT_EQ(rig.call(ems(0x42)).bx, 4);
    const std::uint16_t c = rig.allocate(2);
    EXPECT_EQ(c, 109);
    ASSERT_EQ(rig.map(c, 0, 1), 0);
    EXPECT_EQ(rig.file.readPages.back(), 4);
    EXPECT_EQ(rig.map(a, 0, 2), 0x8A);  // a is gone
    EXPECT_EQ(rig.status(ems(0x45, 0, 0, a)), 0x83);
    ASSERT_EQ(rig.map(b, 1, 0), 0);
    ASSERT_EQ(rig.map(b, 0, 0), 0);
    EXPECT_EQ(rig.frame.page(0)[0], 0xB0);
    // Releasing the top two gives back everything down to the bottom of the stack.
    ASSERT_EQ(rig.status(ems(0x45, 0, 0, c)), 0);
    EXPECT_EQ(rig.call(ems(0x42)).bx, 4);
    ASSERT_EQ(rig.status(ems(0x45, 0, 0, b)), 0);
    EXPECT_EQ(rig.call(ems(0x42)).bx, 8);
    EXPECT_EQ(rig.allocate(1), 107);
}

TEST(EmsEmulator, ADeallocatedHandlesPagesAreNeverTakenForLoaded) {
    Rig rig(4);
    const std::uint16_t a = rig.allocate(1);
    ASSERT_EQ(rig.map(a, 0, 0), 0);
    rig.frame.page(0)[0] = 0xAA;  // never written back: the handle goes first
    ASSERT_EQ(rig.status(ems(0x45, 0, 0, a)), 0);
    EXPECT_EQ(rig.file.writes, 0);
    const std::uint16_t b = rig.allocate(1);  // the same swap page
    ASSERT_EQ(rig.map(b, 0, 0), 0);
    EXPECT_EQ(rig.file.reads, 2);
    EXPECT_EQ(rig.frame.page(0)[0], 1);
}

TEST(EmsEmulator, SaveWritesTheFrameAndRestoreBringsTheSavedHandlesPagesBack) {
    Rig rig(8);
    const std::uint16_t program = rig.allocate(4);
    const std::uint16_t resident = rig.allocate(1);
    for (std::uint8_t p = 0; p < 4; ++p) ASSERT_EQ(rig.map(program, p, p), 0);
    rig.frame.page(1)[0] = 0x11;
    // A resident program interrupts: it saves the map under its own handle...
    ASSERT_EQ(rig.status(ems(0x47, 0, 0, resident)), 0);
    EXPECT_EQ(rig.file.writtenPages, (std::vector<std::uint16_t>{1}));
    rig.frame.page(2)[0] = 0x22;  // changed after the save, before the resident's map
    ASSERT_EQ(rig.map(resident, 0, 2), 0);
    rig.frame.page(2)[0] = 0x44;
    EXPECT_EQ(rig.emulator->currentHandle(), resident);
    // ...and restores it: the interrupted program's pages are back, its handle current.
    ASSERT_EQ(rig.status(ems(0x48, 0, 0, resident)), 0);
    EXPECT_EQ(rig.emulator->currentHandle(), program);
    EXPECT_EQ(rig.frame.page(1)[0], 0x11);
    EXPECT_EQ(rig.frame.page(2)[0], 0x22);
    EXPECT_EQ(rig.frame.page(3)[0], 4);
    ASSERT_EQ(rig.map(program, 0, 2), 0);
    ASSERT_EQ(rig.map(resident, 0, 2), 0);
    EXPECT_EQ(rig.frame.page(2)[0], 0x44);
    // A save while no map was made stores handle 0, which restore refuses.
    const std::uint16_t fresh = rig.allocate(1);
    Rig quiet(4);
    const std::uint16_t q = quiet.allocate(1);
    ASSERT_EQ(quiet.status(ems(0x47, 0, 0, q)), 0);
    EXPECT_EQ(quiet.status(ems(0x48, 0, 0, q)), 0x8E);
    EXPECT_EQ(rig.status(ems(0x48, 0, 0, fresh)), 0x8E);
}

TEST(EmsEmulator, AFailedWriteBackKeepsThePageAndTriesAgain) {
    Rig rig(4);
    const std::uint16_t h = rig.allocate(2);
    ASSERT_EQ(rig.map(h, 0, 0), 0);
    rig.frame.page(0)[0] = 0x5A;
    rig.file.plan = [](CountingFile::Kind kind, std::uint16_t) {
        return kind == CountingFile::Kind::Write;
    };
    EXPECT_EQ(rig.map(h, 1, 0), 0x81);
    EXPECT_EQ(rig.emulator->resident(0), 0);  // the old page is still mapped
    EXPECT_EQ(rig.frame.page(0)[0], 0x5A);
    rig.file.plan = {};
    // Its contents never changed again, yet the page is written: the sum was marked.
    ASSERT_EQ(rig.map(h, 1, 0), 0);
    EXPECT_EQ(rig.memory.page(0)[0], 0x5A);
    EXPECT_EQ(rig.file.writtenPages, (std::vector<std::uint16_t>{0, 0}));
}

TEST(EmsEmulator, AFailedReadLeavesThePhysicalPageEmptyAndThePageOnFileIntact) {
    Rig rig(4);
    const std::uint16_t h = rig.allocate(2);
    ASSERT_EQ(rig.map(h, 0, 0), 0);
    rig.file.plan = [](CountingFile::Kind kind, std::uint16_t) {
        return kind == CountingFile::Kind::Read;
    };
    EXPECT_EQ(rig.map(h, 1, 0), 0x81);
    EXPECT_EQ(rig.emulator->resident(0), std::nullopt);
    rig.file.plan = {};
    // Whatever the failed read left is written nowhere, and the next map reads the page.
    ASSERT_EQ(rig.map(h, 0, 1), 0);
    ASSERT_EQ(rig.map(h, 1, 0), 0);
    EXPECT_EQ(rig.frame.page(0)[0], 2);
    EXPECT_EQ(rig.file.writes, 0);
    EXPECT_EQ(rig.memory.page(1)[0], 2);
}

TEST(EmsEmulator, SaveAndRestoreReportFailuresButServeEveryOtherPage) {
    Rig rig(8);
    const std::uint16_t h = rig.allocate(4);
    for (std::uint8_t p = 0; p < 4; ++p) ASSERT_EQ(rig.map(h, p, p), 0);
    for (int p = 0; p < 4; ++p) rig.frame.page(p)[0] = static_cast<std::uint8_t>(0xF0 + p);
    rig.file.plan = [](CountingFile::Kind, std::uint16_t page) { return page == 1; };
    EXPECT_EQ(rig.status(ems(0x47, 0, 0, h)), 0x81);
    EXPECT_EQ(rig.memory.page(0)[0], 0xF0);
    EXPECT_EQ(rig.memory.page(2)[0], 0xF2);
    EXPECT_EQ(rig.memory.page(3)[0], 0xF3);
    rig.file.plan = {};
    ASSERT_EQ(rig.status(ems(0x47, 0, 0, h)), 0);
    EXPECT_EQ(rig.memory.page(1)[0], 0xF1);
}

}  // namespace
}  // namespace tnems::testing
