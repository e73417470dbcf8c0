// The talven program run headless: it plays its command line, writes what it drew, the page
// and the screen, and leaves through the system's own exit path.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "app/png_file.h"
#include "support/run_program.h"

namespace talven {
namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(HeadlessRun, PlaysTheCommandLineAndSaysFarewell) {
    std::random_device rd;
    const auto dir =
        std::filesystem::temp_directory_path() / ("talven-run-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const auto log = dir / "text.log";
    const auto pbm = dir / "page.pbm";
    const auto png = dir / "screen.png";

    // Q opens the QUIT menu, Y leaves.
    const auto r =
        test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off", "--drive",
                          "C=" + dir.string(), "--text-log", log.string(), "--dump-page",
                          pbm.string(), "--screenshot", png.string(), "QY"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\r\nThank you for using TALVEN\r\nThanks!\r\n");

    std::vector<std::string> lines;
    std::istringstream text(slurp(log));
    for (std::string line; std::getline(text, line);) lines.push_back(rtrim(line));
    auto has = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(has("0 0 FILE    ENVIRN  PRINT   IMAGE   DRAW    TYPE    SCAN    VERSION QUIT"));
    EXPECT_TRUE(has("0 16 Load, save, merge, and list files"));
    EXPECT_TRUE(has("0 0 NO      YES"));
    EXPECT_TRUE(has("0 16 Yes, Exit TALVEN"));

    // The page: 1024 × 5120, empty but for the stripe in its last 32 rows (white, so PBM 0).
    const std::string page = slurp(pbm);
    const std::string header = "P4\n1024 5120\n";
    ASSERT_EQ(page.substr(0, header.size()), header);
    ASSERT_EQ(page.size(), header.size() + 128u * 5120u);
    EXPECT_EQ(static_cast<std::uint8_t>(page[header.size()]), 0xFF);  // black
    const std::size_t stripe = header.size() + 128u * (5120u - 32u);
    EXPECT_EQ(static_cast<std::uint8_t>(page[stripe]), 0x00);      // FFh on the page
    EXPECT_EQ(static_cast<std::uint8_t>(page[stripe + 1]), 0xF0);  // 0Fh on the page

    const auto screen = app::readPng(png);
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->width, 640);
    EXPECT_EQ(screen->height, 480);
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRun, RefusesBadOptionsWithAMessage) {
    const auto r =
        test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--adapter", "mda"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown adapter 'mda'"), std::string::npos);
}

}  // namespace
}  // namespace talven
