// The end of the tnems program when it is killed: what a killed tnems leaves in the temporary
// directory is removed by the next one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "support/run_program.h"
#include "tnems/started_program.h"
#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

namespace fs = std::filesystem;
using talven::test::ProgramResult;
using talven::test::runProgram;

const std::string kTnems = TALVEN_BINARY_DIR "/tnems";
const std::string kInstalling = "\r\nTNEMS Disk based EMS emulator installing\r\n";
const std::string kDeinstalling = "\r\nTNEMS DE-INSTALLING\r\n\r\n";
constexpr const char* kSwapName = "$$$EMS@@.QZT";

// A shell command that writes the value of `expression` to `path` all at once (through a
// name beside it), so that whoever waits for the file reads all of it.
std::string publish(const std::string& expression, const fs::path& path) {
    const std::string p = path.string();
    return "echo " + expression + " > " + p + ".part && mv " + p + ".part " + p;
}

// The process id the command wrote to `path`, once it is there; 0 when it never came.
pid_t publishedPid(const fs::path& path) {
    std::optional<std::string> text;
    if (!eventually([&] { return (text = fileText(path)).has_value(); })) return 0;
    return static_cast<pid_t>(std::stol(*text));
}

// tnems with drive C and the temporary directory of its socket in directories of the test.
StartedProgram startTnems(const TempDirectory& drive, const TempDirectory& temporary,
                          const std::string& command) {
    return StartedProgram({kTnems, "--drive", "C=" + drive.path().string(), "/4", "/c:", command},
                          {"TMPDIR=" + temporary.path().string()}, drive.path() / "output");
}

TEST(TnemsLifetime, WhatAKilledTnemsLeftIsRemovedByTheNextOne) {
    TempDirectory drive;
    TempDirectory temporary;
    const fs::path pidFile = drive.path() / "command";
    StartedProgram killed =
        startTnems(drive, temporary, publish("$$", pidFile) + " && exec sleep 60");
    const pid_t killedPid = killed.pid();
    const pid_t command = publishedPid(pidFile);
    ASSERT_GT(command, 0);
    ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
    const std::optional<int> status = killed.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    ::kill(command, SIGKILL);

    // Its socket's directory is named for it, and it is left with the socket in it; so is
    // the swap file.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temporary.path())) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filename().string().rfind("tnems-" + std::to_string(killedPid) + "-", 0), 0u)
        << left[0];
    EXPECT_TRUE(fs::is_socket(left[0] / "ems"));
    EXPECT_TRUE(fs::exists(drive.path() / kSwapName));

    const ProgramResult next = runProgram({kTnems, "--drive", "C=" + drive.path().string(), "/4",
                                           "/c:", "ls " + temporary.path().string()},
                                          {"TMPDIR=" + temporary.path().string()});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    // The next one sees only its own directory, and leaves nothing behind.
    ASSERT_GT(next.out.size(), kInstalling.size() + kDeinstalling.size());
    ASSERT_EQ(next.out.substr(0, kInstalling.size()), kInstalling);
    ASSERT_EQ(next.out.substr(next.out.size() - kDeinstalling.size()), kDeinstalling);
    const std::string listed = next.out.substr(
        kInstalling.size(), next.out.size() - kInstalling.size() - kDeinstalling.size());
    EXPECT_EQ(listed.rfind("tnems-", 0), 0u) << listed;
    EXPECT_EQ(listed.find(left[0].filename().string()), std::string::npos) << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    EXPECT_FALSE(fs::exists(drive.path() / kSwapName));
}

}  // namespace
}  // namespace tnems::testing
