// ENVIRN CONFIG KEEP: the record written to CONFIG.TN as exactly 1024 bytes with the display
// mode in force, the overwrite question, and failures that leave the old file as it was.

#include "ui/keep_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::TestSystem;

// A file that can't be opened reads as empty, so tests check the size before they look at single
// bytes.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Directory order is unspecified, hence the sort. Comparing the whole list also catches temporary
// files left behind, which a look at CONFIG.TN alone would miss.
std::vector<std::string> filesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A started system whose drive C is a host directory. The trace callback holds `this`, so a copy
// of a Keep would go on recording into the first one.
struct Keep {
    TestSystem t;
    std::vector<std::string> trace;

    // Start-up comes before the trace is set and the speaker is emptied afterwards, so only what
    // the command itself draws and sounds is recorded.
    Keep() {
        startUpDisplay(t.system(), 0x12);
        t.machine().setScreenTextTrace([this](int, int, std::span<const std::uint8_t> text) {
            trace.emplace_back(text.begin(), text.end());
        });
        t.machine().speaker().takeEvents();
    }
    System& system() { return t.system(); }
    std::filesystem::path config() const { return t.driveC() / "CONFIG.TN"; }
    // Takes the events away, so each call reports just the sounds made since the one before.
    std::string tones() { return test::toneSequence(t.machine().speaker().takeEvents()); }
    // Runs the KEEP leaf: true when it ended the command, false when it returned.
    bool run(std::vector<std::uint16_t> keys = {}) {
        for (std::uint16_t k : keys) EXPECT_TRUE(t.machine().keyboard().push(k));
        try {
            keepCommand(system());
        } catch (const EndCommand&) {
            // Only EndCommand counts as an ending; another exception passes through and fails the
            // test.
            return true;
        }
        return false;
    }
};

// As long as a real record, so it takes the contents and not the size to tell whether the file was
// replaced.
const std::vector<std::uint8_t> kOldFile(1024, 0x5A);

TEST(Keep, WritesTheRecordWithTheDisplayModeInForceAndEndsTheCommand) {
    Keep keep;
    System& s = keep.system();
    // A value other than the mode in force, so that finding 0x12 afterwards proves the command
    // stored it, both in the settings and in the file.
    s.settings.setDisplayCode(0);
    s.settings.setTextScale(4);
    s.settings.setByteAt(900, 0x77);  // reserved bytes go out as they are
    EXPECT_TRUE(keep.run());
    EXPECT_EQ(s.settings.displayCode(), 0x12);
    const std::vector<std::uint8_t> written = readFile(keep.config());
    ASSERT_EQ(written.size(), 1024u);
    // This form of std::equal has no end for the second range; the size assertion above keeps it
    // within bounds.
    EXPECT_TRUE(std::equal(written.begin(), written.end(), s.settings.bytes().begin()));
    EXPECT_EQ(written[Settings::kDisplayCode], 0x12);
    EXPECT_EQ(written[900], 0x77);
    EXPECT_EQ(filesIn(keep.t.driveC()), std::vector<std::string>{"CONFIG.TN"});
    EXPECT_EQ(keep.tones(), "");
    // With no file to overwrite there is no question, which is why run() needs no keys here.
    EXPECT_TRUE(keep.trace.empty());
}

TEST(Keep, AnExistingFileIsReplacedOnlyAfterYes) {
    Keep keep;
    writeFile(keep.config(), kOldFile);
    // Keys other than Y and N are ignored; N keeps the old file and the menu stays.
    EXPECT_FALSE(keep.run({0x1C0D, 0x3062 /* b */, 0x316E /* n */}));
    EXPECT_EQ(readFile(keep.config()), kOldFile);
    // Refusing sounds the same four blops as a failed write, and run() returns false for both.
    EXPECT_EQ(keep.tones(), "blop blop blop blop");
    ASSERT_FALSE(keep.trace.empty());
    EXPECT_EQ(keep.trace.back(), "CONFIG.TN already exists. Write over it? (y/n)");

    // The same Keep is used again, so this also shows that a refusal does not stand in the way of
    // a later yes.
    EXPECT_TRUE(keep.run({0x1559 /* Y */}));
    const std::vector<std::uint8_t> written = readFile(keep.config());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), keep.system().settings.bytes().begin(),
                           keep.system().settings.bytes().end()));
    EXPECT_EQ(filesIn(keep.t.driveC()), std::vector<std::string>{"CONFIG.TN"});
}

TEST(Keep, AnExistingFileOfAnyCaseIsReplacedUnderItsOwnName) {
    Keep keep;
    writeFile(keep.t.driveC() / "config.tn", kOldFile);
    EXPECT_TRUE(keep.run({0x1579 /* y */}));
    // A second entry named CONFIG.TN would mean the name was matched by exact case on the host.
    EXPECT_EQ(filesIn(keep.t.driveC()), std::vector<std::string>{"config.tn"});
    EXPECT_EQ(readFile(keep.t.driveC() / "config.tn").size(), 1024u);
}

TEST(Keep, AWriteProtectedDiskGivesFourBlopsAndLeavesTheOldFile) {
    // Without a critical-error handler the fault fails the call, as the prompt's fail would.
    Keep keep;
    writeFile(keep.config(), kOldFile);
    // Set after writeFile, which writes through the host and not through the emulated DOS, so the
    // fault is left for the command.
    keep.t.machine().dos().injectFault('C', platform::InjectedFault::WriteProtect, 1);
    EXPECT_FALSE(keep.run({0x1559}));
    EXPECT_EQ(keep.tones(), "blop blop blop blop");
    EXPECT_EQ(readFile(keep.config()), kOldFile);
    EXPECT_EQ(filesIn(keep.t.driveC()), std::vector<std::string>{"CONFIG.TN"});
}

TEST(Keep, AFullDiskGivesFourBlopsAndLeavesNeitherAPartFileNorALostOne) {
    Keep keep;
    writeFile(keep.config(), kOldFile);
    keep.t.machine().dos().injectFault('C', platform::InjectedFault::DiskFull, 1);
    EXPECT_FALSE(keep.run({0x1559}));
    EXPECT_EQ(keep.tones(), "blop blop blop blop");
    EXPECT_EQ(readFile(keep.config()), kOldFile);
    // The list has no part file in it, and the old contents are intact, so the new record did not
    // go straight over the old one.
    EXPECT_EQ(filesIn(keep.t.driveC()), std::vector<std::string>{"CONFIG.TN"});
    EXPECT_EQ(keep.system().files.currentFile, 0);
}

TEST(Keep, AReadOnlyConfigurationFileIsNotWrittenOver) {
    Keep keep;
    writeFile(keep.config(), kOldFile);
    ::chmod(keep.config().c_str(), 0444);
    // The question is answered with Y, so it is the file's read-only mode that stops the write.
    EXPECT_FALSE(keep.run({0x1559}));
    EXPECT_EQ(keep.tones(), "blop blop blop blop");
    EXPECT_EQ(readFile(keep.config()), kOldFile);
    EXPECT_EQ(filesIn(keep.t.driveC()), std::vector<std::string>{"CONFIG.TN"});
}

TEST(Keep, FailingQuietlyMakesNoSound) {
    Keep keep;
    keep.system().settings.setQuiet(true);
    // There is no old file, so no question comes up and the failing write is all that could sound.
    keep.t.machine().dos().injectFault('C', platform::InjectedFault::WriteProtect, 1);
    EXPECT_FALSE(keep.run());
    EXPECT_EQ(keep.tones(), "");
    EXPECT_FALSE(std::filesystem::exists(keep.config()));
}

}  // namespace
}  // namespace talven
