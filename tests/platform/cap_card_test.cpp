// The CAPCard behind interrupt 17h function 10h: line blocks placed where they say and cut at
// the page's edges, data taken only from the program's memory, and the page ejected by a form
// feed on the card's printer port, kept when it cannot be written.

#include "platform/cap_card.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/dos_test_support.h"
#include "platform/machine.h"

namespace talven::platform::testing {
namespace {

// Stands in for the card's output and, through CardRig, lets tests use the card as a DOS program
// would. place() sends a seven-word block through the printer service, the card puts the rows on
// its page, and a form feed from printCharacter on the card's port hands the page to writePage.
// The recorder copies what it gets, since a span does not own its bytes, or refuses with an error
// while fail is set. CardRig shares the recorder with the card, so a test can change fail and look
// at pages between calls.
class PageRecorder final : public CardPageWriter {
public:
    bool fail = false;
    std::vector<std::vector<std::uint8_t>> pages;
    bool writePage(std::span<const std::uint8_t> rows, std::string& error) override {
        if (fail) {
            error = "the disk is full";
            return false;
        }
        pages.emplace_back(rows.begin(), rows.end());
        return true;
    }
};

// The report callback holds this, so a rig must stay where it was built. machine is declared after
// dir, recorder and reports and is therefore destroyed before them, while what it refers to still
// exists.
struct CardRig {
    TempDirectory dir;
    std::shared_ptr<PageRecorder> recorder = std::make_shared<PageRecorder>();
    std::vector<std::string> reports;
    std::unique_ptr<Machine> machine;
    std::uint16_t data = 0;

    explicit CardRig(std::uint16_t port = 0, bool mapPort = false) {
        MachineConfig config;
        config.dos.drives = {DriveMapping{'C', dir.path()}};
        config.dos.consoleOut = [](std::string_view) {};
        config.emsKB.reset();
        config.capCard = CapCardConfig{recorder, port};
        if (mapPort)
            config.ports.lpt[port] =
                PortTarget{PortTarget::Kind::Path, (dir.path() / "lpt").string()};
        config.ports.report = [this](std::string_view line) { reports.emplace_back(line); };
        machine = std::make_unique<Machine>(std::move(config));
        Dos& dos = machine->dos();
        // Cutting the program's own block to 0x1000 paragraphs leaves memory for the next call,
        // whose 0x100 paragraphs are the 0x1000 bytes that memory() gives.
        EXPECT_TRUE(dos.resize(dos.programSegment(), 0x1000).ok());
        data = dos.allocate(0x100).value;
    }
    std::uint8_t* memory() { return machine->dos().memory(data, 0x1000); }

    void place(std::uint16_t x, std::uint16_t y, std::uint16_t count, std::uint16_t lines,
               std::uint16_t offset = 0, std::uint16_t segment = 0xFFFF) {
        Regs r;
        r.setAh(0x10);
        r.setAl(0x2F);
        r.dx = 0xFFFF;
        const std::array<std::uint16_t, 7> block{
            x, y, count, lines, offset, segment == 0xFFFF ? data : segment, count};
        machine->printers().capCardService(r, block);
    }
    std::uint8_t at(int row, int column) const {
        return machine->capCard()->page()[static_cast<std::size_t>(row) * kCardRowBytes +
                                          static_cast<std::size_t>(column)];
    }
};

TEST(CapCard, ABlockLandsAtItsColumnAndRowCountedFromOne) {
    CardRig rig;
    for (int i = 0; i < 6; ++i) rig.memory()[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    rig.place(10, 1, 3, 2);
    EXPECT_EQ(rig.at(0, 10), 0x11);
    EXPECT_EQ(rig.at(0, 12), 0x33);
    EXPECT_EQ(rig.at(1, 10), 0x44);
    EXPECT_EQ(rig.at(1, 12), 0x66);
    EXPECT_EQ(rig.at(0, 9), 0);
    EXPECT_EQ(rig.at(0, 13), 0);
    EXPECT_EQ(rig.at(2, 10), 0);
    EXPECT_TRUE(rig.machine->capCard()->pageTouched());
}

TEST(CapCard, BlocksPastTheEdgesAreCutNeverWrittenOutside) {
    CardRig rig;
    std::fill_n(rig.memory(), 0x1000, std::uint8_t{0xFF});
    // y counts from one, so the block starts at row index kCardPageRows - 2, and two of its five
    // rows and two of its 40 bytes a row fit.
    rig.place(kCardRowBytes - 2, kCardPageRows - 1, 40, 5);  // right and bottom edges
    rig.place(0, 0, 4, 1);                                   // row 0 lies above the page
    rig.place(kCardRowBytes, 5, 4, 1);                       // right of the page
    const std::span<const std::uint8_t> page = rig.machine->capCard()->page();
    ASSERT_EQ(page.size(), std::size_t{kCardRowBytes} * kCardPageRows);
    EXPECT_EQ(rig.at(kCardPageRows - 2, kCardRowBytes - 2), 0xFF);
    // The last byte holds the page's last six pels only.
    EXPECT_EQ(rig.at(kCardPageRows - 1, kCardRowBytes - 1), 0xFC);
    // Two rows of two bytes are all that may be set; the other two blocks add nothing.
    EXPECT_EQ(std::count(page.begin(), page.end(), std::uint8_t{0}),
              static_cast<std::ptrdiff_t>(page.size()) - 4);
}

TEST(CapCard, DataOutsideTheProgramsMemoryPlacesNothingAndOtherCallsReachNothing) {
    CardRig rig;
    rig.place(0, 1, 8, 1, 0, 0xF000);
    Regs other;
    other.setAh(0x10);
    // Only AL differs from the call place() makes, and the block points at a real nonzero byte, so
    // a page touched here would mean that the wrong function was served.
    other.setAl(0x2E);
    other.dx = 0xFFFF;
    rig.memory()[0] = 0xAA;
    rig.machine->printers().capCardService(
        other, std::array<std::uint16_t, 7>{0, 1, 1, 1, 0, rig.data, 1});
    EXPECT_FALSE(rig.machine->capCard()->pageTouched());
}

TEST(CapCard, AFormFeedOnItsPortEjectsATouchedPageAndClearsIt) {
    CardRig rig(1);
    rig.memory()[0] = 0x81;
    // An untouched page makes no file; a form feed on another port is not the card's.
    EXPECT_EQ(rig.machine->printers().printCharacter(1, 0x0C), printer_status::kReady);
    EXPECT_TRUE(rig.recorder->pages.empty());
    rig.place(5, 3, 1, 1);
    rig.machine->printers().printCharacter(0, 0x0C);
    EXPECT_TRUE(rig.recorder->pages.empty());
    EXPECT_EQ(rig.machine->printers().printCharacter(1, 'A'), printer_status::kReady);
    EXPECT_EQ(rig.machine->printers().printCharacter(1, 0x0C), printer_status::kReady);
    ASSERT_EQ(rig.recorder->pages.size(), 1u);
    EXPECT_EQ(rig.recorder->pages[0][2 * kCardRowBytes + 5], 0x81);
    EXPECT_FALSE(rig.machine->capCard()->pageTouched());
    EXPECT_EQ(rig.at(2, 5), 0);
}

TEST(CapCard, APageThatCannotBeWrittenStaysAndIsToldOnce) {
    CardRig rig;
    rig.memory()[0] = 0x42;
    rig.place(0, 1, 1, 1);
    rig.recorder->fail = true;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.machine->printers().printCharacter(0, 0x0C), printer_status::kSwitchedOff);
    }
    EXPECT_EQ(rig.reports.size(), 1u);
    EXPECT_NE(rig.reports[0].find("the disk is full"), std::string::npos);
    rig.recorder->fail = false;
    // The same form feed now succeeds with no new block placed, so the byte 0x42 comes from the
    // page kept through the three failures.
    EXPECT_EQ(rig.machine->printers().printCharacter(0, 0x0C), printer_status::kReady);
    ASSERT_EQ(rig.recorder->pages.size(), 1u);
    EXPECT_EQ(rig.recorder->pages[0][0], 0x42);
}

TEST(CapCard, OnAMappedPortThePrinterStillGetsEveryByte) {
    CardRig rig(0, true);
    rig.memory()[0] = 0x01;
    rig.place(0, 1, 1, 1);
    EXPECT_EQ(rig.machine->printers().printCharacter(0, 0x0C), printer_status::kReady);
    // The port is closed before its host file is read, so that what was printed has reached the
    // file.
    rig.machine->printers().close();
    EXPECT_EQ(rig.recorder->pages.size(), 1u);
    EXPECT_EQ(readHostFile(rig.dir.path() / "lpt"), "\x0C");
}

}  // namespace
}  // namespace talven::platform::testing
