// Every input that ever crashed or hung a fuzz target, or that a fault was found with, is kept
// in tests/data/<format>/regression and read again here through the fuzz target's own code
// path, under the sanitizers of the dev build: each must be refused with one line or read
// within the reader's contract. A folder of kept inputs that no replayer reads fails the test,
// so that a finding cannot be put there and then never run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "app/host_file.h"
#include "app/host_picture_run.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// The fuzz target of each format, as tests/data names the format.
const std::map<std::string, test::HostFormat> kReplayers = {
    {"pbm", test::HostFormat::Pbm},
    {"png", test::HostFormat::Png},
};

TEST(RegressionCorpus, EveryKeptInputIsReadAgainWithoutAFault) {
    std::map<std::string, int> replayed;
    for (const fs::directory_entry& formatDir : fs::directory_iterator(TALVEN_TEST_DATA)) {
        const fs::path kept = formatDir.path() / "regression";
        if (!fs::is_directory(kept)) continue;
        const std::string format = formatDir.path().filename().string();
        const auto replayer = kReplayers.find(format);
        ASSERT_NE(replayer, kReplayers.end())
            << kept << " holds inputs that no replayer reads: add its fuzz target's run here";
        for (const fs::directory_entry& file : fs::directory_iterator(kept)) {
            SCOPED_TRACE(file.path().string());
            std::string error;
            const auto bytes = app::readHostFile(file.path(), error);
            ASSERT_TRUE(bytes.has_value()) << error;
            const test::HostReadOutcome outcome = test::readHostPicture(replayer->second, *bytes);
            EXPECT_EQ(outcome.fault, "");
            ++replayed[format];
        }
    }
    for (const auto& [format, host] : kReplayers) {
        EXPECT_GT(replayed[format], 0) << "no kept inputs for " << format;
    }
}

}  // namespace
}  // namespace talven
