// talven --load: the picture is on the page when the keystrokes of the command line play.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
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

TEST(LoadOption, StartsWithThePictureAndThenPlaysTheKeystrokes) {
    std::random_device rd;
    const auto dir = fs::temp_directory_path() / ("talven-load-" + std::to_string(rd()));
    fs::create_directories(dir);
    // A 16 x 3 PBM: row 0 black then white, row 1 white, row 2 a pel pattern.
    const std::string picture =
        std::string("P4\n16 3\n") + std::string("\xFF\x00\x00\x00", 4) + "\xA5\x3C";
    std::ofstream(dir / "pic.pbm", std::ios::binary) << picture;
    const auto page = dir / "page.pbm";
    const auto log = dir / "text.log";

    // Q opens the QUIT menu; the system then idles and the headless run leaves.
    const auto r =
        test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off", "--drive",
                          "C=" + dir.string(), "--load", (dir / "pic.pbm").string(), "--dump-page",
                          page.string(), "--text-log", log.string(), "Q"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string dump = slurp(page);
    const std::string header = "P4\n1024 5120\n";
    ASSERT_EQ(dump.substr(0, header.size()), header);
    auto pageRow = [&](int row) { return dump.substr(header.size() + 128u * row, 3); };
    // The dump writes the page as PBM again; the pels beyond the picture are the black of an
    // erased page.
    EXPECT_EQ(pageRow(0), std::string("\xFF\x00\xFF", 3));
    EXPECT_EQ(pageRow(1), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(pageRow(2), std::string("\xA5\x3C\xFF", 3));
    EXPECT_EQ(pageRow(3), std::string("\xFF\xFF\xFF", 3));
    EXPECT_NE(slurp(log).find("0 0 NO      YES"), std::string::npos);

    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A picture that cannot be loaded ends the run: one line that names the file once, status 1.
TEST(LoadOption, AFileItCannotReadEndsTheRunWithOneMessage) {
    std::random_device rd;
    const auto dir = fs::temp_directory_path() / ("talven-load-" + std::to_string(rd()));
    fs::create_directories(dir);
    std::ofstream(dir / "bad.pcx", std::ios::binary) << std::string(300, '\x0B');
    struct Case {
        fs::path file;
        const char* reason;
    };
    for (const Case& c : {Case{dir / "bad.pcx", "Error reading file header"},
                          Case{dir / "none.pbm", "No such file or directory"}}) {
        SCOPED_TRACE(c.file.string());
        const auto r =
            test::runProgram({TALVEN_BINARY_DIR "/talven", "--headless", "--ems", "off", "--drive",
                              "C=" + dir.string(), "--load", c.file.string(), "QY"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("talven: --load: " + c.file.string(), 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        const std::size_t named = r.err.find(c.file.string());
        EXPECT_EQ(r.err.find(c.file.string(), named + 1), std::string::npos)
            << "the name twice: " << r.err;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace talven
