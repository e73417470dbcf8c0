// talven run headless under tnems: the page grows by the emulated pages, which it reads and
// writes through tnems's frame, and the swap file goes away with tnems.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/run_program.h"

namespace talven {
namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TnemsRun, TalvensPageGrowsByTheEmulatedPagesAndTheSwapFileGoesWithTnems) {
    std::random_device rd;
    const auto dir =
        std::filesystem::temp_directory_path() / ("talven-tnems-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const auto pbm = dir / "page.pbm";
    const auto swap = dir / "$$$EMS@@.QZT";

    // Eight pages are 128 KB: four bands of 256 rows at 1024 pels, on top of the twenty
    // conventional bands. The built-in driver is off, so only tnems can give them. The swap
    // file is measured while talven's command is still running.
    const std::string command = std::string(TALVEN_BINARY_DIR) + "/talven --headless --ems off" +
                                " --dump-page " + pbm.string() + " QY; stat -c %s '" +
                                swap.string() + "'";
    const auto r = test::runProgram({TALVEN_BINARY_DIR "/tnems", "/8", "/c:", command},
                                    {"TALVEN_DRIVES=C=" + dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "\r\nTNEMS Disk based EMS emulator installing\r\n"
              "\r\nThank you for using TALVEN\r\nThanks!\r\n"
              "131073\n"
              "\r\nTNEMS DE-INSTALLING\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(swap));

    const std::string page = slurp(pbm);
    const std::string header = "P4\n1024 6144\n";
    ASSERT_EQ(page.substr(0, header.size()), header);
    ASSERT_EQ(page.size(), header.size() + 128u * 6144u);
    // The EMS bands were cleared (a clear page bit is PBM 1, black), the first of them read
    // back from the swap file for the dump...
    EXPECT_EQ(page.find_first_not_of('\xFF', header.size()), header.size() + 128u * 6112u);
    // ...and the end-of-page stripe was written into the last one through the frame.
    const std::size_t stripe = header.size() + 128u * 6112u;
    EXPECT_EQ(static_cast<std::uint8_t>(page[stripe]), 0x00);      // FFh on the page
    EXPECT_EQ(static_cast<std::uint8_t>(page[stripe + 1]), 0xF0);  // 0Fh on the page
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talven
