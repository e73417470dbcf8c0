// talven --scanner FILE@DPI and --capcard: a PBM as the paper, scanned by keystrokes of the
// command line into the page (the page dump shows it), sent to the CAPCard and ejected into
// its page file; a paper that cannot be read ends the run with one message.

#include <gtest/gtest.h>

#include <cstdlib>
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

// SANE's test backend on a configuration of the test's own, as `--scanner sane` finds it: the
// range gets what scanimage gets from the same device.
TEST(ScannerOption, SaneFindsItsTestBackendAndTheRangeGetsWhatScanimageGets) {
    if (std::system("scanimage --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    TempDir dir;
    std::ofstream(dir.path() / "dll.conf") << "test\n";
    std::ofstream(dir.path() / "test.conf")
        << "number_of_devices 1\ntest-picture \"Grid\"\ngeometry_min 0.0\n"
           "geometry_max 200.0\ngeometry_quant 0.0\n";
    const std::string config = "SANE_CONFIG_DIR=" + dir.path().string();
    const fs::path page = dir.path() / "page.pbm";
    // The range ends the scan early, and the test backend's cancelled reader thread can leave
    // its buffer behind, in a module libsane has unloaded by the end, so that no suppression
    // can name it: LeakSanitizer is off for this child (the SANE back-end's own tests keep the
    // backend loaded and let through only its leaks).
    const auto r =
        test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off", "--drive",
                          "C=" + dir.path().string(), "--scanner", "sane", "--dump-page",
                          page.string(), "SIR~))))))++++++++++++++++++++~S~"},
                         {config, "LSAN_OPTIONS=detect_leaks=0"});
    if (r.err.find("built without SANE") != std::string::npos)
        GTEST_SKIP() << "talven was built without SANE";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path peer = dir.path() / "peer.pbm";
    const std::string command = config +
                                " scanimage -d test --mode Gray --depth 1 --resolution 75 " +
                                "-l 0 -t 0 -x 200 -y 200 --test-picture Grid --format=pnm > " +
                                peer.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string theirs = slurp(peer);
    // scanimage's header: "P4", a comment line, the size.
    const std::string size = "\n590 590\n";
    const std::size_t sizeAt = theirs.find(size);
    ASSERT_EQ(theirs.rfind("P4\n", 0), 0u);
    ASSERT_NE(sizeAt, std::string::npos);
    const std::size_t theirData = sizeAt + size.size();
    const std::string dump = slurp(page);
    const std::string header = "P4\n1024 5120\n";
    // The range: bytes 16 to 21 of rows 40 to 79 (one corner at the pointer's place, (128, 80),
    // the other six bytes right and 40 rows up). Both files write black as 1: the page dump
    // inverts the page's set (white) bits.
    std::string placed;
    for (int row = 0; row < 40; ++row) {
        const std::string ours =
            dump.substr(header.size() + 128u * static_cast<unsigned>(40 + row) + 16, 6);
        EXPECT_EQ(ours, theirs.substr(theirData + 74u * static_cast<unsigned>(row), 6))
            << "row " << row;
        placed += ours;
    }
    // The range holds both black and white pels, so the comparison is of a picture.
    EXPECT_NE(placed.find_first_not_of('\0'), std::string::npos);
    EXPECT_NE(placed.find_first_not_of('\xFF'), std::string::npos);
}

}  // namespace
}  // namespace talven
