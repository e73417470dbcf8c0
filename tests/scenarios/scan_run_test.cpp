// SCAN in the running program, with a picture as the paper (the back-end a user without a
// scanner has) and with test devices of the virtual PC that fail in each of the driver's ways:
// the lines placed into the scan range at 300 and 75 dpi against the paper, the start
// location's skipped lines and left offset, NEGATE, Esc in the middle of the paper, the
// panels of every failure with the lines already placed kept, short lines made white, and a
// device that never ends stopped by the range.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/paper_scanner.h"
#include "core/settings.h"
#include "scenarios/menu_screen.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::drawnSince;
using test::menuShown;
using test::ScenarioDir;
using test::ScenarioRun;
using test::textsSince;
namespace keys = test::keys;

constexpr std::uint16_t kHome = 0x4700;
constexpr int kRowBytes = 128;  // the page of a fresh start: 1024 pels
constexpr int kRowsKept = 160;  // rows of the page recorded at the exit

constexpr char kIxStrip[] = "RANGE   LOCATE  DEFAULT SCAN";
constexpr char kPrepareLine[] = "║ Prepare the paper and the scanner ║";

// A line of a framed panel `width` characters wide, as showBox draws it.
std::string boxLine(std::string_view text, std::size_t width) {
    return "║ " + std::string(text) + std::string(width - text.size(), ' ') + " ║";
}

// A paper of random pels, `width` × `height` at the scanner's resolution.
app::DecodedPicture randomPaper(int width, int height, unsigned seed) {
    app::DecodedPicture p;
    p.width = width;
    p.height = height;
    p.rowBytes = (width + 7) / 8;
    p.rows.resize(static_cast<std::size_t>(p.rowBytes) * static_cast<std::size_t>(height));
    std::mt19937 random(seed);
    for (std::uint8_t& b : p.rows) b = static_cast<std::uint8_t>(random());
    return p;
}

bool paperWhite(const app::DecodedPicture& p, int x, int y) {
    if (x >= p.width || y >= p.height) return true;
    return ((p.rows[static_cast<std::size_t>(y * p.rowBytes + x / 8)] >> (7 - x % 8)) & 1) != 0;
}

// The program with the scanner back-end `scanner`; the page's top rows are kept at the exit.
class ScanRun {
public:
    explicit ScanRun(std::shared_ptr<platform::ScannerBackEnd> scanner,
                     std::optional<platform::CapCardConfig> card = std::nullopt)
        : run_(dir_, [&](platform::MachineConfig& c) {
              c.scanner = std::move(scanner);
              c.capCard = std::move(card);
          }) {
        run_.engine().setBeforeExit([this](System& s) {
            PageStore& page = s.page;
            for (int r = 0; r < kRowsKept; ++r) {
                page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
                const std::uint8_t* row =
                    page.mapPrimary() +
                    static_cast<std::size_t>(r % page.rowsPerBand()) * page.rowBytes();
                rows_.insert(rows_.end(), row, row + page.rowBytes());
            }
        });
        run_.start();
    }

    ScenarioRun& run() { return run_; }
    const ScenarioDir& dir() const { return dir_; }
    std::string tones() {
        return test::toneSequence(run_.engine().machine().speaker().takeEvents());
    }

    // From the IX-12 menu: RANGE from (byte, row) over `widthBytes` and `rows` (an even count).
    void range(int byte, int row, int widthBytes, int rows) {
        run_.type("R");
        run_.press(kHome);
        run_.press(keys::kRight, byte);
        run_.press(keys::kDown, row / 2);
        run_.press(keys::kEnter);
        run_.press(keys::kRight, widthBytes);
        run_.press(keys::kDown, rows / 2);
        run_.press(keys::kEnter);
    }
    // LOCATE at (byte, row), row even.
    void locate(int byte, int row) {
        run_.type("L");
        run_.press(kHome);
        run_.press(keys::kRight, byte);
        run_.press(keys::kDown, row / 2);
        run_.press(keys::kEnter);
    }
    // SCAN, and a key at the prepare panel; the text log's mark before it.
    std::size_t scan() {
        const std::size_t mark = run_.type("S");
        EXPECT_TRUE(drawnSince(run_.engine(), mark, kPrepareLine));
        run_.press(keys::kSpace);
        return mark;
    }

    // Quits; the page's byte at (column, row).
    void finish() { EXPECT_EQ(run_.quit(), 0) << run_.engine().failure(); }
    std::uint8_t pageByte(int column, int row) const {
        return rows_[static_cast<std::size_t>(row * kRowBytes + column)];
    }
    bool pageWhite(int x, int row) const {
        return ((pageByte(x / 8, row) >> (7 - x % 8)) & 1) != 0;
    }

private:
    ScenarioDir dir_;
    ScenarioRun run_;
    std::vector<std::uint8_t> rows_;
};

TEST(ScanRun, At300DpiTheRangeHoldsThePaperFromTheStartLocation) {
    const app::DecodedPicture paper = randomPaper(600, 400, 7);
    auto scanner = std::make_shared<app::PaperScanner>(paper, 300);
    ScanRun s(scanner);
    s.run().type("SI");
    s.run().type("DR");
    const std::size_t mark = s.run().type("3");
    EXPECT_TRUE(drawnSince(s.run().engine(), mark, "changed to:  RESOLUTION"));
    EXPECT_TRUE(drawnSince(s.run().engine(), mark, "300 DPI"));
    s.run().press(keys::kSpace);
    while (menuShown(s.run().engine()).strip != kIxStrip) s.run().press(keys::kEsc);

    s.range(2, 10, 20, 40);
    s.locate(3, 6);
    s.tones();
    s.scan();
    EXPECT_EQ(s.tones(), "blip blip");
    EXPECT_EQ(menuShown(s.run().engine()).strip, "IX-12   PRINCTN");
    const platform::ScannerDriver& driver = s.run().engine().machine().scanner();
    EXPECT_EQ(driver.linesSkipped(), 6u);
    EXPECT_EQ(driver.linesRead(), 40u);
    s.finish();
    for (int r = 0; r < 60; ++r) {
        for (int x = 0; x < 8 * 30; ++x) {
            const bool inRange = r >= 10 && r < 50 && x >= 16 && x < 16 + 160;
            const bool expected = inRange && paperWhite(paper, x - 16 + 24, r - 10 + 6);
            ASSERT_EQ(s.pageWhite(x, r), expected) << "pel " << x << " of row " << r;
        }
    }
}

TEST(ScanRun, At75DpiThePaperIsResampledFromItsOwnResolution) {
    // Paper at 300 dpi in blocks of 4 × 4 pels: at 75 dpi each block is one pel.
    const app::DecodedPicture blocks = randomPaper(200, 200, 11);
    app::DecodedPicture paper;
    paper.width = 800;
    paper.height = 800;
    paper.rowBytes = 100;
    paper.rows.assign(100 * 800, 0);
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (paperWhite(blocks, x / 4, y / 4))
                paper.rows[static_cast<std::size_t>(y * 100 + x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    ScanRun s(std::make_shared<app::PaperScanner>(paper, 300));
    s.run().type("SI");
    s.range(0, 0, 10, 30);
    s.locate(1, 4);
    s.scan();
    s.finish();
    for (int r = 0; r < 40; ++r) {
        for (int x = 0; x < 120; ++x) {
            const bool expected = r < 30 && x < 80 && paperWhite(blocks, x + 8, r + 4);
            ASSERT_EQ(s.pageWhite(x, r), expected) << "pel " << x << " of row " << r;
        }
    }
}

TEST(ScanRun, NegateInvertsTheLinesAndTheDefaultsPanelNamesTheSetting) {
    const app::DecodedPicture paper = randomPaper(400, 100, 3);
    ScanRun s(std::make_shared<app::PaperScanner>(paper, 75));
    s.run().type("SI");
    s.run().type("DN");
    std::size_t mark = s.run().type("N");
    EXPECT_TRUE(drawnSince(s.run().engine(), mark, "Scanning Negative/Positive set"));
    s.run().press(keys::kSpace);
    while (menuShown(s.run().engine()).strip != kIxStrip) s.run().press(keys::kEsc);
    s.run().type("DH");
    mark = s.run().type("H");
    const std::vector<std::string> panel = textsSince(s.run().engine(), mark);
    const std::vector<std::string> lines(panel.end() - 6, panel.end());
    EXPECT_EQ(lines[1], "║ The default Scanner Data has been        ║");
    EXPECT_EQ(lines[2], "║ changed to: Horizontal Reduction Setting ║");
    EXPECT_EQ(lines[3], "║ One Half                                 ║");
    EXPECT_EQ(lines[4], "║     PRESS ANY KEY TO CONTINUE            ║");
    s.run().press(keys::kSpace);
    EXPECT_EQ(s.run().system().scan.scanReduction, 0x40);
    while (menuShown(s.run().engine()).strip != kIxStrip) s.run().press(keys::kEsc);
    s.run().type("DHN");  // back to none
    s.run().press(keys::kSpace);
    while (menuShown(s.run().engine()).strip != kIxStrip) s.run().press(keys::kEsc);
    EXPECT_EQ(s.run().system().scan.scanReduction, 0x00);

    s.range(0, 0, 8, 10);
    s.scan();
    s.finish();
    for (int r = 0; r < 10; ++r) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(s.pageWhite(x, r), !paperWhite(paper, x, r));
    }
}

// A test device of the virtual PC: a paper of white lines, and a failure or a key where the
// test wants one.
class FaultyScanner final : public platform::ScannerBackEnd {
public:
    std::int16_t resetResult = 0;
    std::int16_t versionResult = platform::kScannerDriverVersion;
    std::int16_t parameterResult = 0;
    int failAtLine = -1;  // that line's read gives `failure`
    std::int16_t failure = 0;
    int escAfterLine = -1;  // Esc is typed once this line has been delivered
    int shortFrom = -1;     // from this line on only `shortBytes` are delivered
    std::size_t shortBytes = 0;
    std::uint8_t fill = 0xFF;
    platform::Keyboard* keyboard = nullptr;
    int lines = 0;

    std::int16_t reset() override { return resetResult; }
    std::int16_t version() override { return versionResult; }
    std::int16_t setParameters(const platform::ScanParameters&) override { return parameterResult; }
    void skipLine() override {}
    std::int16_t readLine(std::span<std::uint8_t> line) override {
        const int n = lines++;
        if (n == failAtLine) return failure;
        std::fill(line.begin(), line.end(), n == 0 && shortFrom >= 0 ? std::uint8_t{0x00} : fill);
        if (n == escAfterLine && keyboard != nullptr) keyboard->push(keys::kEsc);
        if (shortFrom >= 0 && n >= shortFrom) return static_cast<std::int16_t>(shortBytes);
        return static_cast<std::int16_t>(line.size());
    }
};

TEST(ScanRun, EscKeepsTheLinesAlreadyPlacedAndSoundsBlipBlopBlip) {
    auto scanner = std::make_shared<FaultyScanner>();
    ScanRun s(scanner);
    scanner->keyboard = &s.run().engine().machine().keyboard();
    scanner->escAfterLine = 4;
    s.run().type("SI");
    s.range(0, 0, 4, 40);
    // Esc at LOCATE keeps the old start location; Esc at the prepare panel scans nothing.
    s.locate(2, 4);
    s.run().type("L");
    s.run().press(keys::kRight, 3);
    s.run().press(keys::kEsc);
    EXPECT_EQ(s.run().system().scan.locX, 2);
    EXPECT_EQ(s.run().system().scan.locY, 4);
    s.run().type("S");
    s.run().press(keys::kEsc);
    EXPECT_EQ(scanner->lines, 0);
    EXPECT_EQ(menuShown(s.run().engine()).strip, "IX-12   PRINCTN");
    s.run().type("I");
    s.tones();
    s.scan();
    EXPECT_EQ(s.tones(), "blip blop blip blip blip");
    EXPECT_EQ(scanner->lines, 5);
    s.finish();
    for (int r = 0; r < 40; ++r) EXPECT_EQ(s.pageByte(0, r), r < 5 ? 0xFF : 0x00) << "row " << r;
}

TEST(ScanRun, EachReadErrorHasItsPanelAndKeepsTheLinesBeforeIt) {
    struct Case {
        std::int16_t result;
        const char* line;
    };
    // Eight blanks, then the 26-character text.
    const Case cases[] = {
        {-1, "         No Board error on scan   "}, {-2, "         Time out on scanner      "},
        {-4, "         Overheat error on scan   "}, {-5, "         Excessive paper length   "},
        {-6, "         Bad data length error    "}, {-9, "         Bad data length error    "},
    };
    for (const Case& c : cases) {
        auto scanner = std::make_shared<FaultyScanner>();
        scanner->failAtLine = 3;
        scanner->failure = c.result;
        ScanRun s(scanner);
        s.run().type("SI");
        s.range(0, 0, 2, 10);
        const std::size_t mark = s.scan();
        const std::vector<std::string> texts = textsSince(s.run().engine(), mark);
        EXPECT_NE(std::find(texts.begin(), texts.end(), boxLine(c.line, 34)), texts.end())
            << c.result;
        EXPECT_NE(std::find(texts.begin(), texts.end(), boxLine("  PRESS ANY KEY TO CONTINUE", 34)),
                  texts.end());
        s.tones();
        s.run().press(keys::kSpace);
        EXPECT_EQ(s.tones(), "blip");
        s.finish();
        for (int r = 0; r < 10; ++r) EXPECT_EQ(s.pageByte(0, r), r < 3 ? 0xFF : 0x00) << c.result;
    }
}

TEST(ScanRun, TheDriverChecksComeBeforeTheScanEachWithItsPanel) {
    struct Case {
        const char* name;
        std::function<void(FaultyScanner&)> fault;
        bool driver;
        bool range;
        const char* line;
        std::size_t width;
    };
    const Case cases[] = {
        {"no range", [](FaultyScanner&) {}, true, false, "position before you can scan or print.",
         38},
        {"no driver", [](FaultyScanner&) {}, false, true, " No device driver could be found ", 33},
        {"reset", [](FaultyScanner& f) { f.resetResult = -1; }, true, true,
         "The Scanner is not responding  ", 31},
        {"version", [](FaultyScanner& f) { f.versionResult = -1; }, true, true,
         "  You must use the IXHND2 driver.", 33},
        {"parameters", [](FaultyScanner& f) { f.parameterResult = -1; }, true, true,
         "The Scanner is not responding  ", 31},
    };
    for (const Case& c : cases) {
        auto scanner = std::make_shared<FaultyScanner>();
        c.fault(*scanner);
        ScanRun s(c.driver ? scanner : nullptr);
        s.run().type("SI");
        if (c.range) s.range(0, 0, 2, 10);
        const std::size_t mark = s.run().type("S");
        const std::vector<std::string> texts = textsSince(s.run().engine(), mark);
        EXPECT_NE(std::find(texts.begin(), texts.end(), boxLine(c.line, c.width)), texts.end())
            << c.name;
        EXPECT_FALSE(drawnSince(s.run().engine(), mark, "Prepare the paper")) << c.name;
        s.run().press(keys::kSpace);
        EXPECT_EQ(scanner->lines, 0) << c.name;
        s.finish();
    }
}

TEST(ScanRun, ShortLinesAreWhitePastTheirEndAndANeverEndingPaperStopsWithTheRange) {
    auto scanner = std::make_shared<FaultyScanner>();
    scanner->shortFrom = 1;  // the first line is black all through, then 3 bytes a line
    scanner->shortBytes = 3;
    scanner->fill = 0x0F;
    ScanRun s(scanner);
    s.run().type("SI");
    s.range(1, 0, 12, 20);
    s.scan();
    EXPECT_EQ(scanner->lines, 20);
    s.finish();
    for (int r = 0; r < 20; ++r) {
        for (int b = 1; b < 13; ++b) {
            const std::uint8_t expected = r == 0 ? 0x00 : (b < 4 ? 0x0F : 0xFF);
            ASSERT_EQ(s.pageByte(b, r), expected) << "byte " << b << " of row " << r;
        }
    }
}

}  // namespace
}  // namespace talven
