/*
 * Checks the commands that set the page width, take and give back EMS memory and show the memory
 * panel, through the page store, the settings, the display window and the panel texts. A bench
 * starts the display, reads the EMS driver's counts if there is one, and then begins recording
 * texts. A test queues one key for each command it runs, since these commands show a panel and
 * then leave by EndCommand. Bands are 32 KB pieces of the page: the real blocks come first and the
 * EMS bands follow them.
 */
#include "shell/memory_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::TestSystem;
using test::TestSystemOptions;

// One text as drawn, with its screen position, so that a test can check where a panel sits as well
// as what it says.
struct Traced {
    int x;
    int y;
    std::string text;
};

// A system on a VGA screen with a page of `blocks` bands and, when asked, the built-in EMS
// driver found as start-up finds it (frame and free pages known, nothing allocated).
struct MemoryBench {
    TestSystem t;
    std::vector<Traced> trace;

    // The trace is set last, after start-up has drawn its screen. The tests that count trace
    // entries depend on this.
    explicit MemoryBench(int blocks, std::optional<std::uint32_t> emsKB = std::nullopt,
                         std::uint16_t rowBytes = 128)
        : t(options(blocks, emsKB, rowBytes)) {
        startUpDisplay(t.system(), 0x12);
        // ems() is null on a system built without emsKB, and the page store then keeps its
        // starting values.
        if (platform::EmsDriver* ems = t.machine().ems()) {
            std::uint16_t frame = 0;
            std::uint16_t total = 0;
            ems->pageFrame(frame);
            // The driver's free count goes straight into the page store; the total is not kept.
            ems->pageCounts(page().emsFree, total);
            page().emsFrame = frame;
        }
        t.machine().setScreenTextTrace([this](int x, int y, std::span<const std::uint8_t> text) {
            trace.push_back({x, y, std::string(text.begin(), text.end())});
        });
    }
    // Static because it runs in the initializer list, before t exists.
    static TestSystemOptions options(int blocks, std::optional<std::uint32_t> emsKB,
                                     std::uint16_t rowBytes) {
        TestSystemOptions o;
        o.blocks = blocks;
        o.emsKB = emsKB;
        o.rowBytes = rowBytes;
        return o;
    }
    System& system() { return t.system(); }
    PageStore& page() { return t.system().page; }
    // ASSERT_TRUE returns from the function it stands in, so key() has to be void, and a failed
    // push ends key() but not the calling test.
    void key() { ASSERT_TRUE(t.machine().keyboard().push(0x1C0D)); }
    bool shown(const std::string& part) const {
        for (const Traced& line : trace) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Selects the band in the page store itself, so each call changes state that the commands
    // share. The tests call it again after a command instead of keeping the old pointer.
    std::uint8_t* band(int b) {
        page().secondaryBand = static_cast<std::int16_t>(b);
        return page().mapSecondary();
    }
};

// Pads the text to width + 1 columns and sets it between double vertical bars (BAh in the PC
// character set), with a blank after the left one. At width 28 the 27 letters of "Memory cannot be
// allocated." get two blanks. A text longer than width + 1 would be cut.
std::string boxLine(std::string text, std::size_t width) {
    text.resize(width + 1, ' ');
    return "\xBA " + text + "\xBA";
}

TEST(PageWidth, EveryWidthChangeErasesThePageAndResetsTheWindow) {
    // The widths are in bytes and the panel text is in pels, 8 to a byte: 256 bytes show as 2048.
    struct Case {
        std::uint16_t from;
        std::uint16_t to;
        const char* value;
    };
    const Case cases[] = {
        {128, 256, "Virtual page size 2048"},
        {256, 256, "Virtual page size 2048"},  // the same width erases all the same
        {512, 1024, "Virtual page size 8192"},
        {1024, 128, "Virtual page size 1024"},
        {128, 512, "Virtual page size 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // 20 bands: taller than the screen at every width, so the panel's redraw keeps the
        // window where the width change put it. The blocks start full of A5h.
        MemoryBench bench(20, std::nullopt, c.from);
        DisplayState& d = bench.system().display;
        // Values the command must replace; band 99 lies far outside a page of 20 bands.
        d.viewBand = 1;
        d.viewOffset = 1234;
        d.scrollLimitBand = 99;
        bench.key();
        EXPECT_THROW(setPageWidthCommand(bench.system(), c.to), EndCommand);

        EXPECT_EQ(bench.system().settings.rowBytes(), c.to);
        EXPECT_EQ(bench.page().pageRows, 20 * 32768 / c.to);
        EXPECT_EQ(d.viewBand, 0);
        EXPECT_EQ(d.viewOffset, 0);
        // 480 screen rows and one screen line of 80 bytes before the end of the page.
        const std::int32_t limit = 20 * 32768 - 480 * c.to - 80 - 1;
        // At 256 bytes a row the limit is 655360 - 122880 - 81 = 532399, which is band 16, offset
        // 8111.
        EXPECT_EQ(d.scrollLimitBand, limit / 32768);
        EXPECT_EQ(d.scrollLimitOffset, limit % 32768);
        // Erased up to the end-of-page stripe in the last 4 KB.
        for (int b = 0; b < 20; ++b) {
            const std::uint8_t* bytes = bench.band(b);
            // 32768 - 4096 = 28672, so in the last band the check stops where the stripe begins.
            const std::ptrdiff_t end = b == 19 ? 28672 : 32768;
            EXPECT_TRUE(std::all_of(bytes, bytes + end, [](std::uint8_t v) { return v == 0; }))
                << b;
        }
        EXPECT_EQ(bench.band(19)[28672], 0xFF);
        EXPECT_EQ(bench.band(19)[28673], 0x0F);
        EXPECT_TRUE(bench.shown(std::string("TO: ") + c.value));
        EXPECT_TRUE(bench.shown("VIRT. PAGE WIDTH SET, IMAGE CLEARED"));
    }
}

// Amounts are in KB, EMS pages are 16 KB, and two pages make one band of 256 rows at the bench's
// 128 bytes a row. A request of 0 means all that is free.
struct EmsCase {
    const char* name;
    std::optional<std::uint32_t> driverKB;
    std::int16_t heldKB;  // allocated before the command (0: none)
    std::int16_t requestKB;
    const char* shownText;
    std::uint16_t pagesAfter;
    std::uint16_t freeAfter;
    std::int16_t rowsAfter;
};

TEST(EmsAllocation, AmountsAgainstTheBuiltInDriver) {
    // 1536 KB is 96 pages or 48 bands, added to the 3 real ones. A driver of 1000 KB has 62 whole
    // pages; groups of 64 KB take 60 and leave 2. With all 4096 KB the page would have 131 bands
    // or 33536 rows, so it stops at 127 bands, 32512 rows, which still fits 16 bits signed.
    const std::vector<EmsCase> cases = {
        {"no driver", std::nullopt, 0, 128, "Memory cannot be allocated.", 0, 0, 3 * 256},
        {"already allocated", 4096, 128, 256, "EMS memory cannot be changed", 8, 248,
         (3 + 4) * 256},
        {"more than is free", 256, 0, 512, "Unable to allocate EMS pages", 0, 16, 3 * 256},
        {"a fixed amount", 4096, 0, 1536, "TO: EMS allocation set to 1536k", 96, 160,
         (3 + 48) * 256},
        // 170 bands of 256 rows would pass 32767 rows: the page stops at 127 bands.
        {"all that is free", 4096, 0, 0, "TO: EMS allocation set to ALL  ", 256, 0, 127 * 256},
        {"all, in whole 64 KB groups", 1000, 0, 0, "TO: EMS allocation set to ALL  ", 60, 2,
         (3 + 30) * 256},
    };
    for (const EmsCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBench bench(3, c.driverKB);
        if (c.heldKB != 0) {
            ASSERT_TRUE(bench.t.allocateEms(c.heldKB));
        }
        // A mark in a real band, to show that neither a refusal nor a longer page touches the
        // picture.
        bench.band(1)[100] = 0x5A;
        bench.key();
        EXPECT_THROW(allocateEmsCommand(bench.system(), c.requestKB), EndCommand);
        EXPECT_TRUE(bench.shown(c.shownText));
        EXPECT_EQ(bench.page().emsPages, c.pagesAfter);
        EXPECT_EQ(bench.page().emsFree, c.freeAfter);
        EXPECT_EQ(bench.page().pageRows, c.rowsAfter);
        // The picture stays; the new rows are blank.
        EXPECT_EQ(bench.band(1)[100], 0x5A);
        // Only for cases where the command itself took pages. The setting holds the amount really
        // taken, so ALL on the 1000 KB driver is stored as 960 and not as 0.
        if (c.pagesAfter > 0 && c.heldKB == 0) {
            EXPECT_EQ(bench.system().settings.emsAllocKB(), c.pagesAfter * 16);
            const std::uint8_t* first = bench.band(3);
            EXPECT_EQ(std::count(first, first + 32768, 0), 32768);
        }
    }
}

TEST(EmsAllocation, RefusalPanelsSitAtTheStandardPlace) {
    MemoryBench bench(3);
    bench.key();
    EXPECT_THROW(allocateEmsCommand(bench.system(), 512), EndCommand);
    // Entries 1 to 3 are the message lines; the first and last entries are covered by the count,
    // and the first also by its position.
    ASSERT_EQ(bench.trace.size(), 5u);
    EXPECT_EQ(bench.trace[0].x, 64);
    EXPECT_EQ(bench.trace[0].y, 32);
    EXPECT_EQ(bench.trace[1].text, boxLine("Memory cannot be allocated.", 28));
    EXPECT_EQ(bench.trace[2].text, boxLine("No EMS working driver found.", 28));
    EXPECT_EQ(bench.trace[3].text, boxLine(" PRESS ANY KEY TO CONTINUE", 28));
    EXPECT_EQ(bench.system().text.leftMargin, 0);
}

TEST(EmsRelease, GivesEveryPageBackAndShortensThePage) {
    MemoryBench bench(3, 4096);
    ASSERT_TRUE(bench.t.allocateEms(512));
    DisplayState& d = bench.system().display;
    // Band 10 exists only while the EMS is held: 512 KB adds 16 bands to the 3 real ones. After
    // the release the window has to move back onto the page.
    d.viewBand = 10;
    bench.key();
    EXPECT_THROW(releaseEmsCommand(bench.system()), EndCommand);
    EXPECT_EQ(bench.page().emsPages, 0);
    EXPECT_EQ(bench.page().emsFree, 256);
    EXPECT_EQ(bench.page().pageRows, 3 * 256);
    EXPECT_EQ(bench.system().settings.emsAllocKB(), 0);
    EXPECT_EQ(d.viewBand, 0);
    EXPECT_TRUE(bench.shown("TO: EMS allocation set to 0 "));
    EXPECT_TRUE(bench.shown("       EMS memory allocated"));
    std::uint16_t free = 0;
    std::uint16_t total = 0;
    // Asks the driver itself, because emsFree is the page store's own copy and could be right
    // while pages were still held.
    bench.t.machine().ems()->pageCounts(free, total);
    EXPECT_EQ(free, total);

    // Nothing held: the same panel, no failure; then ALL takes everything again.
    bench.trace.clear();
    bench.key();
    EXPECT_THROW(releaseEmsCommand(bench.system()), EndCommand);
    EXPECT_TRUE(bench.shown("TO: EMS allocation set to 0 "));
    bench.key();
    EXPECT_THROW(allocateEmsCommand(bench.system(), 0), EndCommand);
    EXPECT_EQ(bench.page().emsPages, 256);
}

TEST(EmsRelease, WithoutADriverShowsTheNoDriverPanel) {
    MemoryBench bench(3);
    // The stored amount must survive: without a driver nothing was released, so the setting stays
    // at 512.
    bench.system().settings.setEmsAllocKB(512);
    bench.key();
    EXPECT_THROW(releaseEmsCommand(bench.system()), EndCommand);
    EXPECT_TRUE(bench.shown("No EMS working driver found."));
    EXPECT_EQ(bench.system().settings.emsAllocKB(), 512);
}

// Page length is the number of bands times 32768 divided by the row bytes: 19 bands at 256 bytes
// give 2432 rows. In the last case the length stops at 32512 while all 16384 KB still count as
// allocated.
TEST(MemoryPanel, ShowsTheNumbersOfThePageStore) {
    struct Case {
        const char* name;
        int blocks;
        std::optional<std::uint32_t> driverKB;
        std::int16_t heldKB;
        std::uint16_t rowBytes;
        std::vector<std::string> numbers;  // lines 3 to 5 of the panel
    };
    const std::vector<Case> cases = {
        {"19 blocks, no EMS, 2048 pels",
         19,
         std::nullopt,
         0,
         256,
         {"  Real Memory=608k, EMS Memory=   0k", "  Page Width=2048, Page Length=2432",
          "       Free EMS Memory=   0k"}},
        {"3 blocks and half the EMS",
         3,
         1024,
         512,
         128,
         {"  Real Memory= 96k, EMS Memory= 512k", "  Page Width=1024, Page Length=4864",
          "       Free EMS Memory= 512k"}},
        {"8192 pels",
         20,
         std::nullopt,
         0,
         1024,
         {"  Real Memory=640k, EMS Memory=   0k", "  Page Width=8192, Page Length= 640",
          "       Free EMS Memory=   0k"}},
        // Five-digit numbers are shown whole; their fields end their lines.
        {"a long page and much EMS",
         3,
         16384,
         16384,
         128,
         {"  Real Memory= 96k, EMS Memory=16384k", "  Page Width=1024, Page Length=32512",
          "       Free EMS Memory=   0k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBench bench(c.blocks, c.driverKB, c.rowBytes);
        if (c.heldKB != 0) {
            ASSERT_TRUE(bench.t.allocateEms(c.heldKB));
        }
        bench.key();
        EXPECT_THROW(memoryPanelCommand(bench.system()), EndCommand);
        const std::vector<std::string> lines = {"          Memory Allocation",
                                                "STACK=8k, I-O Buffer=32k, LZW hash=20k",
                                                c.numbers[0],
                                                c.numbers[1],
                                                c.numbers[2],
                                                "     PRESS ANY KEY TO CONTINUE"};
        ASSERT_EQ(bench.trace.size(), lines.size() + 2);
        EXPECT_EQ(bench.trace[0].x, 64);
        EXPECT_EQ(bench.trace[0].y, 32);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(bench.trace[i + 1].text, boxLine(lines[i], 38)) << i;
        }
        // The panel has used up its key, so none is left over for the next command to read.
        EXPECT_EQ(bench.t.machine().keyboard().waiting(), 0u);
    }
}

}  // namespace
}  // namespace talven
