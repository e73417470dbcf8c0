// PRINT CAPCard in the running program, with the card the host option installs writing its
// pages as files: a range scanned from a paper of random pels, sent twice at two start
// locations and ejected with PAGE, gives a PBM that is the card's page pel for pel (each line
// L = max(W, 318) bytes, its bytes past the range zero, rows from the start location's row);
// GO leaves the scan resolution at 300 dpi; without a range nothing reaches the card; without
// a card GO's calls reach nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/card_page_files.h"
#include "app/paper_scanner.h"
#include "app/pbm_file.h"
#include "app/png_file.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;
using test::menuShown;
using test::ScenarioDir;
using test::ScenarioRun;
namespace keys = test::keys;

constexpr std::uint16_t kHome = 0x4700;
constexpr int kCardRow = platform::kCardRowBytes;
constexpr char kCardStrip[] = "RANGE   LOCATE  GO      PAGE";
constexpr char kPrintStrip[] = "PRINTER FILE    CAPCard";

std::vector<std::uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CardRun {
public:
    explicit CardRun(const app::DecodedPicture& paper, bool card = true,
                     std::string name = "page.pbm")
        : file_(dir_.path() / name), run_(dir_, [&](platform::MachineConfig& c) {
              c.scanner = std::make_shared<app::PaperScanner>(paper, 300);
              if (card)
                  c.capCard =
                      platform::CapCardConfig{std::make_shared<app::CardPageFiles>(file_), 0};
          }) {
        run_.start();
    }
    ScenarioRun& run() { return run_; }
    const std::filesystem::path& file() const { return file_; }

    void move(int byte, int row) {
        run_.press(kHome);
        run_.press(keys::kRight, byte);
        run_.press(keys::kDown, row / 2);
        run_.press(keys::kEnter);
    }
    // In a menu with RANGE and LOCATE.
    void range(int byte, int row, int widthBytes, int rows) {
        run_.type("R");
        move(byte, row);
        run_.press(keys::kRight, widthBytes);
        run_.press(keys::kDown, rows / 2);
        run_.press(keys::kEnter);
    }
    void locate(int byte, int row) {
        run_.type("L");
        move(byte, row);
    }
    void toRoot() {
        while (menuShown(run_.engine()).strip != test::kRootStrip) run_.press(keys::kEsc);
    }

private:
    ScenarioDir dir_;
    std::filesystem::path file_;
    ScenarioRun run_;
};

app::DecodedPicture randomPaper(int width, int height) {
    app::DecodedPicture p;
    p.width = width;
    p.height = height;
    p.rowBytes = (width + 7) / 8;
    p.rows.resize(static_cast<std::size_t>(p.rowBytes) * static_cast<std::size_t>(height));
    std::mt19937 random(5);
    for (std::uint8_t& b : p.rows) b = static_cast<std::uint8_t>(random());
    return p;
}

TEST(CapCardRun, TwoGosAtTwoStartLocationsThenPageGiveThePageOfTheirLines) {
    constexpr int kWidth = 20;  // bytes of the range
    constexpr int kRows = 30;
    const app::DecodedPicture paper = randomPaper(400, 100);
    CardRun c(paper);
    // The range at the page's top left, scanned at 300 dpi from the paper's top left.
    c.run().type("SI");
    c.run().type("DR3");
    c.run().press(keys::kSpace);
    c.toRoot();
    c.run().type("SI");
    c.range(0, 0, kWidth, kRows);
    c.locate(0, 0);
    c.run().type("S");
    c.run().press(keys::kSpace);
    c.toRoot();

    c.run().type("PC");
    ASSERT_EQ(menuShown(c.run().engine()).strip, kCardStrip);
    const std::pair<int, int> places[] = {{5, 20}, {10, 40}};
    for (const auto& [x, y] : places) {
        c.locate(x, y);
        c.run().type("G");
        // GO ends the command: the PRINT menu is back.
        EXPECT_EQ(menuShown(c.run().engine()).strip, kPrintStrip);
        c.run().type("C");
    }
    EXPECT_EQ(c.run().system().scan.scanResolution, 0x30);
    EXPECT_TRUE(c.run().engine().machine().capCard()->pageTouched());
    EXPECT_FALSE(std::filesystem::exists(c.file()));
    c.run().type("P");
    EXPECT_EQ(c.run().quit(), 0);

    // The card's page as the two GOs make it: each line the range row's 20 bytes, then zero
    // bytes to 318, cut at the page's 319th byte; a set bit is black, as PBM has it.
    std::vector<std::uint8_t> card(std::size_t{kCardRow} * platform::kCardPageRows, 0);
    for (const auto& [x, y] : places) {
        for (int r = 0; r < kRows; ++r) {
            for (int b = 0; b < 318 && x + b < kCardRow; ++b) {
                card[static_cast<std::size_t>((y + r) * kCardRow + x + b)] =
                    b < kWidth ? paper.rows[static_cast<std::size_t>(r * paper.rowBytes + b)] : 0;
            }
        }
    }
    for (int r = 0; r < platform::kCardPageRows; ++r)
        card[static_cast<std::size_t>(r * kCardRow + kCardRow - 1)] &= 0xFC;
    const std::vector<std::uint8_t> file = readAll(c.file());
    const std::string head = "P4\n2550 3300\n";
    ASSERT_EQ(file.size(), head.size() + card.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head.size())),
              head);
    EXPECT_TRUE(std::equal(card.begin(), card.end(),
                           file.begin() + static_cast<std::ptrdiff_t>(head.size())));
    // The rows of the two GOs are where they should be, so the comparison is not of two blanks.
    EXPECT_NE(card[20 * kCardRow + 5], 0);
}

TEST(CapCardRun, LaterPagesGoToNumberedPngFilesReadBackAsTheCardsPage) {
    const app::DecodedPicture paper = randomPaper(200, 50);
    CardRun c(paper, true, "out.png");
    c.run().type("SI");
    c.run().type("DR3");  // 300 dpi, the paper's own resolution
    c.run().press(keys::kSpace);
    c.toRoot();
    c.run().type("SI");
    c.range(0, 0, 4, 4);
    c.run().type("S");
    c.run().press(keys::kSpace);
    c.toRoot();
    c.run().type("PC");
    for (int page = 0; page < 2; ++page) {
        c.locate(0, 2 * page);
        c.run().type("G");
        c.run().type("CP");
    }
    EXPECT_EQ(c.run().quit(), 0);
    // The first page has the range's first row at the top, the second two rows lower.
    for (const auto& [name, top] : {std::pair{"out.png", 0}, std::pair{"out-2.png", 2}}) {
        const std::filesystem::path path = c.file().parent_path() / name;
        std::string error;
        const std::unique_ptr<app::HostPictureReader> png = app::openPng(readAll(path), error);
        ASSERT_TRUE(png) << name << ": " << error;
        EXPECT_EQ(png->width(), platform::kCardPagePels);
        EXPECT_EQ(png->height(), platform::kCardPageRows);
        // The reader gives rows in the page's sense (a set bit white): the card's black dots,
        // the range's white pels, come back clear; the zero bytes after them white.
        std::vector<std::uint8_t> row(kCardRow);
        for (int r = 0; r <= top; ++r) ASSERT_TRUE(png->row(row));
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(row[static_cast<std::size_t>(b)],
                      static_cast<std::uint8_t>(~paper.rows[static_cast<std::size_t>(b)]))
                << name;
        EXPECT_EQ(row[4], 0xFF);
    }
    EXPECT_FALSE(std::filesystem::exists(c.file().parent_path() / "out-3.png"));
}

TEST(CapCardRun, WithoutARangeNothingIsSentAndWithoutACardGoReachesNothing) {
    const app::DecodedPicture paper = randomPaper(100, 10);
    {
        CardRun c(paper);
        c.run().type("PC");
        const std::size_t mark = c.run().type("G");
        EXPECT_TRUE(drawnSince(c.run().engine(), mark, "position before you can scan or print."));
        c.run().press(keys::kSpace);
        EXPECT_FALSE(c.run().engine().machine().capCard()->pageTouched());
        EXPECT_EQ(c.run().quit(), 0);
    }
    CardRun none(paper, false);
    none.run().type("PC");
    none.range(0, 0, 100, 10);
    none.run().type("G");
    EXPECT_EQ(none.run().engine().machine().capCard(), nullptr);
    EXPECT_EQ(none.run().system().scan.scanResolution, 0x30);
    EXPECT_EQ(none.run().quit(), 0);
}

}  // namespace
}  // namespace talven
