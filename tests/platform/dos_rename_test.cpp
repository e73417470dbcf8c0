// Function 56h over host files: a new name in the same or another directory of the drive, an
// existing file of the new name replaced in one step (kept under its own host name), and the
// refusals: a missing file, another drive, a directory, a read-only file of the new name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos.h"
#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

using DosRename = DosTest;

// The second call mixes a full path with one that starts at the root of the current drive. SUB
// finds the host directory "Sub", and the new file is created on the host in upper case, whatever
// case was typed.
TEST_F(DosRename, GivesAFileANewNameInItsDirectoryOrAnother) {
    writeHostFile(root_ / "OLD.TXT", "contents");
    std::filesystem::create_directories(root_ / "Sub");
    EXPECT_EQ(dos_->rename("old.txt", "NEW.TXT"), DosError::None);
    EXPECT_EQ(hostNames(root_), (std::set<std::string>{"NEW.TXT", "Sub"}));
    EXPECT_EQ(dos_->rename("C:\\NEW.TXT", "\\SUB\\moved.txt"), DosError::None);
    EXPECT_EQ(hostNames(root_ / "Sub"), std::set<std::string>{"MOVED.TXT"});
    EXPECT_EQ(readThroughDos("SUB\\MOVED.TXT"), "contents");
}

// The host file "config.tn" is what DOS shows as CONFIG.TN. The rename has to find it by that
// short name; otherwise a case-sensitive host would end up with two files that both claim
// CONFIG.TN.
TEST_F(DosRename, AnExistingFileOfTheNewNameIsReplacedUnderItsHostName) {
    writeHostFile(root_ / "CONFIG.$$$", "new");
    writeHostFile(root_ / "config.tn", "old");
    EXPECT_EQ(dos_->rename("CONFIG.$$$", "CONFIG.TN"), DosError::None);
    EXPECT_EQ(hostNames(root_), std::set<std::string>{"config.tn"});
    EXPECT_EQ(readThroughDos("CONFIG.TN"), "new");
}

// All the refusals run against the same files, so the directory listing at the end shows that none
// of them moved, created or removed anything.
TEST_F(DosRename, RefusesWhatItCannotDo) {
    writeHostFile(root_ / "A.TXT", "a");
    writeHostFile(root_ / "LOCKED.TXT", "locked");
    ::chmod((root_ / "LOCKED.TXT").c_str(), 0444);
    std::filesystem::create_directories(root_ / "DIR");
    EXPECT_EQ(dos_->rename("NONE.TXT", "B.TXT"), DosError::FileNotFound);
    // D is not mapped in the fixture's configuration, which gives InvalidDrive. With D mapped, the
    // next test gets NotSameDevice for the same kind of call.
    EXPECT_EQ(dos_->rename("A.TXT", "D:\\B.TXT"), DosError::InvalidDrive);
    EXPECT_EQ(dos_->rename("A.TXT", "DIR"), DosError::AccessDenied);
    EXPECT_EQ(dos_->rename("DIR", "DIR2"), DosError::AccessDenied);
    // The host's own rename looks at the permissions of the directory, not of the file being
    // replaced, so this refusal has to come from the DOS layer.
    EXPECT_EQ(dos_->rename("A.TXT", "LOCKED.TXT"), DosError::AccessDenied);
    EXPECT_EQ(dos_->rename("A.TXT", "B*.TXT"), DosError::AccessDenied);
    EXPECT_EQ(dos_->rename("A.TXT", "NOPE\\B.TXT"), DosError::PathNotFound);
    EXPECT_EQ(hostNames(root_), (std::set<std::string>{"A.TXT", "DIR", "LOCKED.TXT"}));
    EXPECT_EQ(readThroughDos("LOCKED.TXT"), "locked");
}

TEST_F(DosRename, OtherDrivesAreNotTheSameDevice) {
    TempDirectory other;
    DosConfig twoDrives = config();
    twoDrives.drives.push_back({'D', other.path()});
    // Replaces the Dos made by SetUp, which knows drive C only.
    dos_ = std::make_unique<Dos>(twoDrives, breakSignal_);
    writeHostFile(root_ / "A.TXT", "a");
    EXPECT_EQ(dos_->rename("C:A.TXT", "D:\\A.TXT"), DosError::NotSameDevice);
}

TEST_F(DosRename, AWriteProtectedDiskIsACriticalErrorAndAFileStaysOpenUnderItsNewName) {
    writeHostFile(root_ / "A.TXT", "a");
    int calls = 0;
    dos_->exchangeCriticalErrorHandler([&](const CriticalError& error) {
        ++calls;
        EXPECT_EQ(error.kind, CriticalKind::WriteProtect);
        EXPECT_TRUE(error.writing);
        return CriticalAction::Retry;
    });
    const DosResult<std::uint16_t> handle = dos_->open("A.TXT", access::kReadWrite);
    ASSERT_TRUE(handle.ok());
    // Injected after the open, so that the rename is the call that meets the fault. The handler
    // answers Retry and the second attempt succeeds, hence one handler call and no error.
    dos_->injectFault('C', InjectedFault::WriteProtect, 1);
    EXPECT_EQ(dos_->rename("A.TXT", "B.TXT"), DosError::None);
    EXPECT_EQ(calls, 1);
    const std::string more = "bc";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(more.data()),
                                              more.size());
    // The file holds one byte, so the two new bytes go in at offset 1 and "a" becomes "abc". They
    // travel through the handle opened under the old name.
    ASSERT_TRUE(dos_->seek(handle.value, 0, SeekOrigin::End).ok());
    EXPECT_EQ(dos_->write(handle.value, bytes).value, 2);
    EXPECT_EQ(dos_->close(handle.value), DosError::None);
    EXPECT_EQ(readThroughDos("B.TXT"), "abc");
}

}  // namespace
}  // namespace talven::platform::testing
