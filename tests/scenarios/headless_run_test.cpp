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

// Streams that once kept a headless run going for ever: a "?" with nothing left to play ends the
// run as idleness does, and a "*" that replays the command line stops at --max-keys.
TEST(HeadlessRun, EveryStreamEnds) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{"--", "F?"}, ""},
        {{"--", "??"}, ""},
        {{"--max-keys", "300", "--", "F*"}, "talven: stopped after 300 keystrokes (--max-keys)\n"},
        {{"--max-keys", "300", "--", "*"}, "talven: stopped after 300 keystrokes (--max-keys)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> argv = {TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = test::runProgram(argv, {}, std::chrono::seconds(30));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "\r\nThank you for using TALVEN\r\nThanks!\r\n");
        EXPECT_EQ(r.err, c.err);
    }
}

// A script from a file plays after the command line, with the same escapes, and may be far
// longer than a command line; its line breaks are not keys.
TEST(HeadlessRun, PlaysKeysFromAFileAfterTheCommandLine) {
    std::random_device rd;
    const auto dir =
        std::filesystem::temp_directory_path() / ("talven-keys-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "keys.txt";
    const auto log = dir / "text.log";
    {
        // 200 Right-and-Left pairs walk the root menu and come back, then QUIT YES.
        std::ofstream out(script, std::ios::binary);
        for (int i = 0; i < 200; ++i) out << ")(" << (i % 40 == 39 ? "\n" : "");
        out << "\r\nQY";
    }
    const auto r = test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off",
                                     "--keys", script.string(), "--text-log", log.string(), "F^"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = slurp(log);
    EXPECT_NE(text.find("0 16 Load, save, merge, and list files"), std::string::npos);
    EXPECT_NE(text.find("0 16 Yes, Exit TALVEN"), std::string::npos);
    EXPECT_NE(text.find("TALVEN Environment and optional features"), std::string::npos);

    const auto missing = test::runProgram(
        {TALVEN_BINARY_DIR "/talven", "--headless", "--keys", (dir / "none.txt").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--keys: cannot read"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talven
