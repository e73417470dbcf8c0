// The picture-file paper on its own: lines at the paper's resolution shifted to any left
// offset, white off the paper's right edge (and over the pad pels of its last byte), the
// horizontal reductions, the end of the paper, and a file read again when it changes.

#include "app/paper_scanner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace talven {
namespace {

namespace result = platform::scanner_result;

app::DecodedPicture noise(int width, int height) {
    app::DecodedPicture p;
    p.width = width;
    p.height = height;
    p.rowBytes = (width + 7) / 8;
    p.rows.resize(static_cast<std::size_t>(p.rowBytes) * static_cast<std::size_t>(height));
    std::mt19937 random(9);
    for (std::uint8_t& b : p.rows) b = static_cast<std::uint8_t>(random());
    return p;
}

bool white(const app::DecodedPicture& p, int x, int y) {
    if (x >= p.width) return true;
    return ((p.rows[static_cast<std::size_t>(y * p.rowBytes + x / 8)] >> (7 - x % 8)) & 1) != 0;
}

bool lineWhite(const std::vector<std::uint8_t>& line, int x) {
    return ((line[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
}

TEST(PaperScanner, LinesAtThePapersResolutionFollowAnyLeftOffsetAndAreWhiteOffThePaper) {
    const app::DecodedPicture paper = noise(83, 5);  // 83 pels: the last byte has 5 pad pels
    app::PaperScanner scanner(paper, 75);
    ASSERT_EQ(scanner.reset(), 0);
    for (const int left : {0, 3, 8, 13, 80, 90}) {
        platform::ScanParameters p;
        p.widthPels = 96;
        p.leftPels = static_cast<std::uint16_t>(left);
        ASSERT_EQ(scanner.setParameters(p), 0);
        for (int y = 0; y < 5; ++y) {
            std::vector<std::uint8_t> line(12, 0x5A);
            ASSERT_EQ(scanner.readLine(line), 12);
            for (int x = 0; x < 96; ++x) {
                ASSERT_EQ(lineWhite(line, x), white(paper, left + x, y))
                    << "left " << left << ", pel " << x << " of line " << y;
            }
        }
        std::vector<std::uint8_t> line(12);
        EXPECT_EQ(scanner.readLine(line), result::kEndOfPaper);
    }
}

TEST(PaperScanner, ReductionsLookAtTheirPelsAsTheModeSays) {
    // A paper at the scan's resolution with one black pel in every other pair of pels.
    app::DecodedPicture paper;
    paper.width = 64;
    paper.height = 2;
    paper.rowBytes = 8;
    paper.rows.assign(16, 0xBF);  // pels 1 of each byte black: 1011 1111
    app::PaperScanner scanner(paper, 300);
    scanner.reset();
    struct Case {
        std::uint8_t mode;
        std::uint8_t first;  // the first delivered byte
    };
    // HALF: pels (0,1) (2,3) ... of each paper byte: black + white, white + white, ...; QUARTER:
    // four paper pels a pel.
    for (const Case& c : {Case{0x30 | 0x40 | 0x04, 0x77}, Case{0x30 | 0x40 | 0x00, 0x77},
                          Case{0x30 | 0x40 | 0x01, 0xFF}, Case{0x30 | 0x80 | 0x04, 0x55}}) {
        platform::ScanParameters p;
        p.mode = c.mode;
        p.widthPels = 16;
        ASSERT_EQ(scanner.setParameters(p), 0);
        std::vector<std::uint8_t> line(2);
        ASSERT_EQ(scanner.readLine(line), 2);
        EXPECT_EQ(line[0], c.first) << "mode " << int{c.mode};
    }
}

TEST(PaperScanner, AFileIsReadAgainAtAResetAfterItChanged) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("talven-paper-" + std::to_string(::getpid()) + ".pbm");
    std::ofstream(file, std::ios::binary) << "P4\n8 1\n" << '\xF0';
    std::vector<std::string> reports;
    app::PaperScanner scanner(file, 75, [&](const std::string& r) { reports.push_back(r); });
    ASSERT_FALSE(scanner.loadError());
    platform::ScanParameters p;
    p.widthPels = 8;
    std::vector<std::uint8_t> line(1);
    ASSERT_EQ(scanner.reset(), 0);
    scanner.setParameters(p);
    scanner.readLine(line);
    EXPECT_EQ(line[0], 0x0F);  // PBM 1 is black

    std::ofstream(file, std::ios::binary) << "P4\n8 2\n" << '\x3C' << '\x00';
    ASSERT_EQ(scanner.reset(), 0);
    scanner.setParameters(p);
    scanner.readLine(line);
    EXPECT_EQ(line[0], 0xC3);

    std::ofstream(file, std::ios::binary) << "not a picture";
    EXPECT_EQ(scanner.reset(), result::kNoBoard);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(file.string()), std::string::npos) << reports[0];
    std::filesystem::remove(file);
}

TEST(PaperScanner, TheTestSheetIsALetterPageWithAFrame) {
    const app::DecodedPicture sheet = app::testSheet();
    EXPECT_EQ(sheet.width, 2550);
    EXPECT_EQ(sheet.height, 3300);
    EXPECT_TRUE(white(sheet, 10, 10));
    EXPECT_FALSE(white(sheet, 76, 600));  // the frame's left edge, a quarter inch in
    EXPECT_TRUE(white(sheet, 1275, 20));
}

}  // namespace
}  // namespace talven
