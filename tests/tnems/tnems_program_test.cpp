// The tnems program: its messages and exit codes, the swap file's life, the command processor
// and its tail, and a program running under it finding the driver.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "tnems/live_tnems.h"

namespace tnems::testing {
namespace {

using talven::test::ProgramResult;
using talven::test::runProgram;

const std::string kTnems = TALVEN_BINARY_DIR "/tnems";
const std::string kProbe = TALVEN_BINARY_DIR "/tests/tnems_probe";
const std::string kInstalling = "\r\nTNEMS Disk based EMS emulator installing\r\n";
const std::string kDeinstalling = "\r\nTNEMS DE-INSTALLING\r\n\r\n";
const std::string kCommandLineError =
    "Command line error\r\nPlease refer to documentation for proper use\r\n";
constexpr const char* kSwapName = "$$$EMS@@.QZT";

ProgramResult tnems(const TempDirectory& drive, std::vector<std::string> arguments,
                    std::vector<std::string> environment = {}) {
    arguments.insert(arguments.begin(), {kTnems, "--drive", "C=" + drive.path().string()});
    return runProgram(arguments, environment);
}

TEST(TnemsProgram, RefusesBadCommandLinesWithTheirMessagesAndCodes) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // after the start message
    };
    const std::vector<Case> cases = {
        {{}, kCommandLineError},
        {{"/4"}, kCommandLineError},
        {{"/3", "/c:", "true"}, kCommandLineError},
        {{"/129", "/c:", "true"}, kCommandLineError},
        {{"/8x", "/c:", "true"}, kCommandLineError},
        {{"x/8", "/c:", "true"}, kCommandLineError},
        {{"/8", "c:", "true"}, kCommandLineError},
        {{"/8", "/c", "true"}, kCommandLineError},
        {{"/8", "/c:"}, kCommandLineError},
        {{"/88"}, ""},
        {{"/8 "}, ""},
        {{"/8", "/"}, ""},
        {{"/8", "/c"}, ""},
        {{"/8", "/q:", "true"}, "Insufficient Disk Space\r\n"},  // no drive Q
    };
    TempDirectory drive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        const ProgramResult r = tnems(drive, c.arguments);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, kInstalling + c.message);
        EXPECT_FALSE(std::filesystem::exists(drive.path() / kSwapName));
    }
}

TEST(TnemsProgram, RunsTheCommandWithTheSwapFileInTheDrivesRootAndDeletesItAtTheEnd) {
    TempDirectory c;
    TempDirectory d;
    const auto swap = d.path() / kSwapName;
    const ProgramResult r = tnems(c, {"--drive", "D=" + d.path().string(), "/4",
                                      "/d:", "stat -c %s '" + swap.string() + "' && exit 7"});
    // The command's own exit code is not tnems's.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kInstalling + "65537\n" + kDeinstalling);
    EXPECT_FALSE(std::filesystem::exists(swap));
    EXPECT_FALSE(std::filesystem::exists(c.path() / kSwapName));
}

TEST(TnemsProgram, GivesTheProcessorTheTailAfterTheColonBehindDashC) {
    TempDirectory c;
    // echo shows its arguments as it got them: "-c", then the tail with its leading blank.
    const ProgramResult r =
        tnems(c, {"/128", "/C:", "talven", "--headless"}, {"COMSPEC=/bin/echo"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kInstalling + "-c  talven --headless\n" + kDeinstalling);
}

TEST(TnemsProgram, AMissingCommandProcessorIsReported) {
    TempDirectory c;
    const ProgramResult r = tnems(c, {"/4", "/c:", "true"}, {"COMSPEC=/nonexistent/command.com"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, kInstalling + "Command processor not found\r\n");
    EXPECT_FALSE(std::filesystem::exists(c.path() / kSwapName));
}

TEST(TnemsProgram, ReportsAFrameItCannotGetAndASwapFileThatCannotGrow) {
    // The host's file size limit stops the 64 KB frame at 32 KB, or a swap file of 8 pages
    // (131,073 bytes) at 64 KB; what was created stays, as the failure leaves it.
    TempDirectory c;
    const std::string command =
        "exec " + kTnems + " --drive C=" + c.path().string() + " /8 /c: true";
    ProgramResult r = runProgram({"/bin/sh", "-c", "ulimit -f 64 && " + command});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, kInstalling + "Memory allocations error\r\n");
    EXPECT_FALSE(std::filesystem::exists(c.path() / kSwapName));

    r = runProgram({"/bin/sh", "-c", "ulimit -f 128 && " + command});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, kInstalling + "Insufficient Disk Space\r\n");
    EXPECT_EQ(r.err, "tnems: cannot make " + (c.path() / kSwapName).string() +
                         " 131073 bytes long: File too large\n");
    EXPECT_TRUE(std::filesystem::exists(c.path() / kSwapName));
}

TEST(TnemsProgram, TellsOnStandardErrorWhyADriveHasNoSwapFile) {
    TempDirectory c;
    const std::filesystem::path missing = c.path() / "missing";
    const std::filesystem::path plain = c.path() / "plain";
    std::ofstream(plain) << "not a directory";
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"/8", "/q:", "true"}, "drive Q: is not mapped (--drive Q=DIRECTORY maps it)"},
        {{"--drive", "D=" + missing.string(), "/8", "/d:", "true"},
         "cannot create " + (missing / kSwapName).string() + ": No such file or directory"},
        {{"--drive", "D=" + plain.string(), "/8", "/D:", "true"},
         "cannot create " + (plain / kSwapName).string() + ": Not a directory"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        const ProgramResult r = tnems(c, k.arguments);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, kInstalling + "Insufficient Disk Space\r\n");
        EXPECT_EQ(r.err, "tnems: " + k.reason + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(c.path() / kSwapName));
}

TEST(TnemsProgram, ATnemsUnderAnotherOnTheSameDriveKeepsOutOfTheOutersSwapFile) {
    TempDirectory c;
    const std::string inner = kTnems + " --drive C=" + c.path().string() + " /4 /c: ";
    const std::string script =
        "export LC_ALL=C && "
        // The outer's page 0 of handle 107 goes out to its swap file when page 1 is mapped.
        + kProbe + " ems:4300:0002:0000 ems:4400:0000:006B poke:0000:A5 poke:3FFF:5A" +
        " ems:4400:0001:006B && " +
        // The inner one on the same drive writes its own page 0 out, and lists the drive.
        inner + "'" + kProbe +
        " ems:4300:0004:0000 ems:4400:0000:006B poke:0000:11 ems:4400:0001:006B &&"
        " stat -c %n:%s *.QZT' && " +
        // Back under the outer one: its file and its page are as it left them.
        "stat -c %n:%s *.QZT && " + kProbe + " ems:4400:0000:006B peek:0000 peek:3FFF";
    const ProgramResult r =
        runProgram({"/bin/sh", "-c",
                    "cd '" + c.path().string() + "' && " + kTnems + " /8 /c: \"" + script + "\""});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kInstalling +
                         "0000 0002 006B\n"
                         "0000 0000 006B\n"
                         "0000 0001 006B\n" +
                         kInstalling +
                         "0000 0004 006B\n"
                         "0000 0000 006B\n"
                         "0000 0001 006B\n"
                         "$$$EMS01.QZT:65537\n"
                         "$$$EMS@@.QZT:131073\n" +
                         kDeinstalling +
                         "$$$EMS@@.QZT:131073\n"
                         "0000 0000 006B\n"
                         "A5\n"
                         "5A\n" +
                         kDeinstalling);
    EXPECT_TRUE(std::filesystem::is_empty(c.path()));
}

TEST(TnemsProgram, AProgramUnderItFindsItAndReachesTheDriverBefore) {
    // An outer driver, as a tnems this one was started under, marks what reaches it.
    LiveTnems outer(4, [](const Registers& in) {
        Registers out = in;
        out.bx = 0xBEEF;
        return std::optional<Registers>(out);
    });
    TempDirectory c;
    const ProgramResult r =
        tnems(c,
              {"/4", "/c:", kProbe, "driver", "open:EMMXXXX0", "info:5D2C", "status:5D2C",
               "close:5D2C", "ems:4300:0002:0000", "ems:4401:0001:006B", "poke:4000:A5",
               "ems:4401:0000:006B", "ems:4401:0001:006B", "peek:4000", "ems:4400:0000:0003",
               "open:EMMXXXX0", "open:EMMXXXX0", "open:EMMXXXX0"},
              {"TALVEN_EMS_DRIVER=" + outer.address()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kInstalling +
                         "tnems\n"
                         "handle 5D2C\n"
                         "info 0080 error 0\n"
                         "status FF error 0\n"
                         "close error 0\n"
                         "0000 0002 006B\n"  // handle 107
                         "0001 0001 006B\n"
                         "0001 0000 006B\n"
                         "0001 0001 006B\n"
                         "A5\n"
                         "4400 BEEF 0003\n"  // a low handle: the outer driver's
                         "handle 5D2C\n"     // this tnems's device
                         "handle 5D2C\n"     // taken: the outer's
                         "error 2\n" +       // both taken: DOS finds no such file
                         kDeinstalling);
    // Without tnems the probe finds nothing.
    const ProgramResult alone = runProgram({kProbe, "driver", "open:EMMXXXX0"});
    EXPECT_EQ(alone.out, "none\nerror 2\n");
}

}  // namespace
}  // namespace tnems::testing
