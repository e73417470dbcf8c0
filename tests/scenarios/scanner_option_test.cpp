// talven --scanner FILE@DPI and --capcard: a PBM as the paper, scanned by keystrokes of the
// command line into the page (the page dump shows it), sent to the CAPCard and ejected into
// its page file; a paper that cannot be read ends the run with one message.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "talven-scanner-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(ScannerOption, APbmPaperIsScannedIntoThePageAndPrintedOnTheCard) {
    TempDir dir;
    // A 16 × 4 paper at 75 dpi: rows of distinct bytes (PBM 1 is black).
    const std::string paper = std::string("P4\n16 4\n") + "\x0F\xF0\x55\xAA\xFF\x00\x81\x7E";
    std::ofstream(dir.path() / "paper.pbm", std::ios::binary) << paper;
    const fs::path page = dir.path() / "page.pbm";
    const fs::path card = dir.path() / "card.pbm";
    // SCAN IX-12 RANGE: one corner at the pointer's place, (128, 80), the other two bytes right
    // and two lines up (rows 78 and 79); SCAN and a key at the prepare panel. Then PRINT
    // CAPCard GO and PAGE.
    const auto r = test::runProgram(
        {TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off", "--drive",
         "C=" + dir.path().string(), "--scanner", (dir.path() / "paper.pbm").string() + "@75",
         "--capcard", card.string(), "--dump-page", page.string(), "SIR~))+~S~^PCG", "CP"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string dump = slurp(page);
    const std::string header = "P4\n1024 5120\n";
    ASSERT_EQ(dump.substr(0, header.size()), header);
    // The page dump writes a set (white) page bit as PBM 0, as the paper has it.
    EXPECT_EQ(dump.substr(header.size() + 128 * 78 + 16, 3), std::string("\x0F\xF0\xFF", 3));
    EXPECT_EQ(dump.substr(header.size() + 128 * 79 + 16, 3), std::string("\x55\xAA\xFF", 3));
    EXPECT_EQ(dump.substr(header.size() + 128 * 80 + 16, 1), std::string("\xFF", 1));

    // On the card a set bit is black: the page's white pels, at the start location (0, 0).
    const std::string sheet = slurp(card);
    const std::string cardHeader = "P4\n2550 3300\n";
    ASSERT_EQ(sheet.size(), cardHeader.size() + 319u * 3300u);
    EXPECT_EQ(sheet.substr(0, cardHeader.size()), cardHeader);
    EXPECT_EQ(sheet.substr(cardHeader.size(), 3), std::string("\xF0\x0F\x00", 3));
    EXPECT_EQ(sheet.substr(cardHeader.size() + 319, 3), std::string("\xAA\x55\x00", 3));
}

TEST(ScannerOption, APaperItCannotReadEndsTheRunWithOneMessage) {
    TempDir dir;
    const fs::path missing = dir.path() / "none.pbm";
    const auto r =
        test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off", "--drive",
                          "C=" + dir.path().string(), "--scanner", missing.string(), "QY"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("talven: --scanner: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(missing.string()), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace talven
