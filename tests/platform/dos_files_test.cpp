// Files by DOS path over a host directory: 8.3 lookup, paths that try to leave the drive,
// forbidden names, create and truncate, read-only files, reads at the end, seeks, handles and
// character devices.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

using DosFiles = DosTest;

// Checks how DOS paths and handles map to real files in a temporary host directory. A path is
// resolved to a host file by 8.3 name, a call runs on it, and the test then looks at both the DOS
// result and the host file, so that a right error code with a wrong side effect still fails.
// Handle state, such as position, access mode and table slot, carries over between the calls of a
// test, so their order matters. The view made here doesn't own its bytes and is meant for use
// within one call.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A host name that doesn't fit 8.3 is reached by a made-up short name: "Long Picture Name.pcx"
// loses its spaces, keeps six letters and gets ~1, which gives LONGPI~1.PCX. Case doesn't matter
// on either side.
TEST_F(DosFiles, HostFilesOpenUnderTheirShortNamesInAnyCase) {
    writeHostFile(root_ / "Readme.Txt", "plain");
    writeHostFile(root_ / "Long Picture Name.pcx", "long");
    writeHostFile(root_ / "Sub Dir" / "inner file.dat", "inner");
    writeHostFile(root_ / "PICS" / "a.pcx", "pics");
    // An empty directory with a long name, needed only so that a path can go down into it and come
    // back up with "..".
    std::filesystem::create_directories(root_ / "PICS" / "Sub Dir");

    EXPECT_EQ(readThroughDos("README.TXT"), "plain");
    EXPECT_EQ(readThroughDos("readme.txt"), "plain");
    EXPECT_EQ(readThroughDos("C:\\LONGPI~1.PCX"), "long");
    EXPECT_EQ(readThroughDos("c:/longpi~1.pcx"), "long");
    EXPECT_EQ(readThroughDos("C:\\SUBDIR~1\\INNERF~1.DAT"), "inner");
    EXPECT_EQ(readThroughDos("pics\\A.PCX"), "pics");
    EXPECT_EQ(readThroughDos("\\PICS\\.\\..\\PICS\\a.pcx"), "pics");
    EXPECT_EQ(readThroughDos("C:\\PICS\\SUBDIR~1\\..\\A.PCX"), "pics");  // ".." goes up one
    // Only one file shortens to LONGPI, so ~2 names nothing.
    EXPECT_EQ(dos_->open("LONGPI~2.PCX", access::kRead).error, DosError::FileNotFound);
    // The long host name is not a second way in; a program reaches the file by its short name
    // alone.
    EXPECT_EQ(dos_->open("Long Picture Name.pcx", access::kRead).error, DosError::FileNotFound);
    // A missing directory and a missing file give different errors, and programs may act on which
    // one they get.
    EXPECT_EQ(dos_->open("NOPE\\A.PCX", access::kRead).error, DosError::PathNotFound);
    EXPECT_EQ(dos_->open("PICS", access::kRead).error, DosError::AccessDenied);  // a directory
    EXPECT_EQ(dos_->hostPath("C:\\SUBDIR~1\\INNERF~1.DAT"), root_ / "Sub Dir" / "inner file.dat");
}

// Steps up from the root stay at the root: "\PICS\..\..\SECRET.TXT" goes to PICS, to the root, and
// stays there before it takes the file.
TEST_F(DosFiles, PathsNeverLeaveTheMappedDirectory) {
    // The drive is temp/drive-c; SECRET.TXT sits next to it, INSIDE.TXT in its root.
    writeHostFile(temp_.path() / "SECRET.TXT", "outside");
    // The two files share a name but not their contents, so the text that is read tells which of
    // them was opened.
    writeHostFile(root_ / "SECRET.TXT", "inside");
    writeHostFile(root_ / "PICS" / "KEEP.TXT", "");
    const char* attempts[] = {
        "..\\SECRET.TXT",
        "C:\\..\\SECRET.TXT",
        "C:\\..\\..\\..\\SECRET.TXT",
        "\\PICS\\..\\..\\SECRET.TXT",
        "../secret.txt",
        "C:/PICS/../../../secret.txt",
        "PICS\\..\\..\\SECRET.TXT",
    };
    for (const char* path : attempts) {
        EXPECT_EQ(readThroughDos(path), "inside") << path;
        // The host path is compared too, since the right text alone would not show how the path
        // was resolved.
        EXPECT_EQ(dos_->hostPath(path), root_ / "SECRET.TXT") << path;
    }
    // Creating and deleting through such paths stays inside as well.
    const DosResult<std::uint16_t> created = dos_->create("..\\..\\ESCAPE.TXT", 0);
    ASSERT_TRUE(created.ok());
    dos_->close(created.value);
    EXPECT_TRUE(std::filesystem::exists(root_ / "ESCAPE.TXT"));
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "ESCAPE.TXT"));
    EXPECT_EQ(dos_->remove("..\\SECRET.TXT"), DosError::None);
    // The delete took the inner file; the outer one of the same name still has its text.
    EXPECT_EQ(readHostFile(temp_.path() / "SECRET.TXT"), "outside");
}

// Where the forbidden name stands decides the error. In the last part, open says FileNotFound and
// create PathNotFound; in a directory part, both say PathNotFound. Remove answers as open does.
TEST_F(DosFiles, NamesDosForbidsAreRefusedAndCreateNothing) {
    writeHostFile(root_ / "PICS" / "A.PCX", "");
    struct Case {
        const char* path;
        DosError open;
        DosError create;
    };
    // Some patterns would fit real names, such as P* for PICS, so a lookup that expanded wildcards
    // would find a file instead of refusing the path.
    const Case cases[] = {
        {"A B.TXT", DosError::FileNotFound, DosError::PathNotFound},
        {"A+B.TXT", DosError::FileNotFound, DosError::PathNotFound},
        {"A<B.TXT", DosError::FileNotFound, DosError::PathNotFound},
        {"*.PCX", DosError::FileNotFound, DosError::PathNotFound},
        {"PICS\\A?.PCX", DosError::FileNotFound, DosError::PathNotFound},
        {"A.B.C", DosError::FileNotFound, DosError::PathNotFound},
        {"BAD|DIR\\A.PCX", DosError::PathNotFound, DosError::PathNotFound},
        {"P*\\A.PCX", DosError::PathNotFound, DosError::PathNotFound},
        {"NOPE\\NEW.PCX", DosError::PathNotFound, DosError::PathNotFound},
        {"Q:\\A.PCX", DosError::InvalidDrive, DosError::InvalidDrive},
        {"1:\\A.PCX", DosError::InvalidDrive, DosError::InvalidDrive},
    };
    // The names are noted before the loop, so a stray file made by any of the refused creates
    // shows as a difference.
    const std::set<std::string> before = hostNames(root_);
    for (const Case& c : cases) {
        EXPECT_EQ(dos_->open(c.path, access::kRead).error, c.open) << c.path;
        EXPECT_EQ(dos_->create(c.path, 0).error, c.create) << c.path;
        EXPECT_EQ(dos_->remove(c.path), c.open) << c.path;
    }
    EXPECT_EQ(hostNames(root_), before);
    EXPECT_EQ(hostNames(root_ / "PICS"), std::set<std::string>{"A.PCX"});
}

// A new file gets its DOS name in upper case, while a file that already exists keeps its host name
// and loses only its contents.
TEST_F(DosFiles, CreateNamesNewFilesInUpperCaseAndTruncatesWhatMatches) {
    writeHostFile(root_ / "old.pcx", "old contents");
    writeHostFile(root_ / "Long Picture Name.pcx", "long contents");

    for (const char* path : {"new.pcx", "OLD.PCX", "LONGPI~1.PCX"}) {
        const DosResult<std::uint16_t> created = dos_->create(path, 0);
        ASSERT_TRUE(created.ok()) << path;
        // One byte goes into each file, so an old file that wasn't cut to zero length would still
        // show the rest of its text.
        EXPECT_EQ(dos_->write(created.value, bytes("x")).value, 1);
        EXPECT_EQ(dos_->close(created.value), DosError::None);
    }
    EXPECT_EQ(hostNames(root_),
              (std::set<std::string>{"NEW.PCX", "old.pcx", "Long Picture Name.pcx"}));
    EXPECT_EQ(readHostFile(root_ / "old.pcx"), "x");
    EXPECT_EQ(readHostFile(root_ / "Long Picture Name.pcx"), "x");
    std::filesystem::create_directory(root_ / "pics");
    // Create must not replace a directory that has the name; it is refused, and the next check
    // makes sure the directory is still there.
    EXPECT_EQ(dos_->create("PICS", 0).error, DosError::AccessDenied);  // a directory
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "pics"));
}

// The attribute is kept as the host file's write permission, so it holds for files set that way
// outside the program and for files created read-only through DOS.
TEST_F(DosFiles, ReadOnlyFilesOpenOnlyForReading) {
    writeHostFile(root_ / "locked.dat", "locked");
    std::filesystem::permissions(root_ / "locked.dat", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
    EXPECT_EQ(readThroughDos("LOCKED.DAT"), "locked");
    EXPECT_EQ(dos_->open("LOCKED.DAT", access::kWrite).error, DosError::AccessDenied);
    EXPECT_EQ(dos_->open("LOCKED.DAT", access::kReadWrite).error, DosError::AccessDenied);
    // Create would cut the file to nothing, so it has to be refused before it touches the
    // contents; the read below shows them whole.
    EXPECT_EQ(dos_->create("LOCKED.DAT", 0).error, DosError::AccessDenied);
    EXPECT_EQ(dos_->remove("LOCKED.DAT"), DosError::AccessDenied);
    EXPECT_EQ(readHostFile(root_ / "locked.dat"), "locked");

    // Created read-only: the host file has no write permission, the handle still writes.
    const DosResult<std::uint16_t> created = dos_->create("NEW.DAT", attr::kReadOnly);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(dos_->write(created.value, bytes("abc")).value, 3);
    dos_->close(created.value);
    struct stat status {};
    ASSERT_EQ(::stat((root_ / "NEW.DAT").c_str(), &status), 0);
    // Mask 0222 covers the write bits of owner, group and others; none of them may be left.
    EXPECT_EQ(status.st_mode & 0222, 0u);
    EXPECT_EQ(readHostFile(root_ / "NEW.DAT"), "abc");
    EXPECT_EQ(dos_->open("NEW.DAT", access::kReadWrite).error, DosError::AccessDenied);

    // Creating over a writable file with the read-only attribute sets it on the host file too.
    writeHostFile(root_ / "plain.dat", "plain");
    // The file existed and was writable, so create both empties it and takes the write permission
    // away.
    const DosResult<std::uint16_t> over = dos_->create("PLAIN.DAT", attr::kReadOnly);
    ASSERT_TRUE(over.ok());
    dos_->close(over.value);
    EXPECT_EQ(readHostFile(root_ / "plain.dat"), "");
    EXPECT_EQ(dos_->open("PLAIN.DAT", access::kWrite).error, DosError::AccessDenied);
}

// Two handles to one file keep their own access modes, so each refuses the other's operation with
// AccessDenied.
TEST_F(DosFiles, AccessModeLimitsWhatAHandleMayDo) {
    writeHostFile(root_ / "A.DAT", "abc");
    const std::uint16_t reader = dos_->open("A.DAT", access::kRead).value;
    const std::uint16_t writer = dos_->open("A.DAT", access::kWrite).value;
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(dos_->write(reader, bytes("z")).error, DosError::AccessDenied);
    EXPECT_EQ(dos_->read(writer, buffer).error, DosError::AccessDenied);
    // 3 is none of the three access modes, which is a different error from a mode the file doesn't
    // permit.
    EXPECT_EQ(dos_->open("A.DAT", 3).error, DosError::InvalidAccess);
    EXPECT_EQ(readHostFile(root_ / "A.DAT"), "abc");
}

TEST_F(DosFiles, ReadAtTheEndIsShortThenEmpty) {
    std::string hundred;
    // Steps of 7 give 100 different byte values, some above 127, so a byte that is lost, moved or
    // changed shows in the comparison.
    for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>(i * 7 + 1));
    writeHostFile(root_ / "SHORT.DAT", hundred);
    const std::uint16_t handle = dos_->open("SHORT.DAT", access::kReadWrite).value;
    std::array<std::uint8_t, 128> buffer{};
    const DosResult<std::uint16_t> first = dos_->read(handle, buffer);
    EXPECT_EQ(first.error, DosError::None);
    // 128 bytes were asked for and 100 exist: the count is short and there is no error.
    ASSERT_EQ(first.value, 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 100), hundred);
    const DosResult<std::uint16_t> second = dos_->read(handle, buffer);
    EXPECT_EQ(second.error, DosError::None);
    // The end of the file is told by a count of 0 with no error, so a loop that waited for an
    // error code would never stop.
    EXPECT_EQ(second.value, 0);
}

// Each step starts from where the last one left off, so the table has to stay in order.
TEST_F(DosFiles, SeekMovesFromEachOriginAndRefusesNegativePositions) {
    writeHostFile(root_ / "SEEK.DAT", "0123456789");
    const std::uint16_t handle = dos_->open("SEEK.DAT", access::kReadWrite).value;
    struct Step {
        SeekOrigin origin;
        std::int32_t offset;
        bool ok;
        std::uint32_t position;  // after the step
    };
    // In a file of 10 bytes, 5 past the end gives 15, which is allowed. From there -16 would give
    // -1, which is refused, and the position stays at 15. End with -11 fails in the same way.
    const Step steps[] = {
        {SeekOrigin::Start, 3, true, 3},    {SeekOrigin::Current, 4, true, 7},
        {SeekOrigin::Current, -2, true, 5}, {SeekOrigin::End, -1, true, 9},
        {SeekOrigin::End, 5, true, 15},     {SeekOrigin::Current, -16, false, 15},
        {SeekOrigin::Start, -1, false, 15}, {SeekOrigin::End, -11, false, 15},
        {SeekOrigin::Start, 2, true, 2},
    };
    for (const Step& step : steps) {
        const DosResult<std::uint32_t> moved = dos_->seek(handle, step.offset, step.origin);
        EXPECT_EQ(moved.ok(), step.ok) << int(step.origin) << " " << step.offset;
        // A seek of 0 from the current position reads the position without moving it.
        EXPECT_EQ(dos_->seek(handle, 0, SeekOrigin::Current).value, step.position);
    }
    std::array<std::uint8_t, 1> one{};
    ASSERT_EQ(dos_->read(handle, one).value, 1);
    EXPECT_EQ(one[0], '2');

    // Writing past the end extends the file; a write of no bytes cuts it at the position.
    ASSERT_TRUE(dos_->seek(handle, 12, SeekOrigin::Start).ok());
    EXPECT_EQ(dos_->write(handle, bytes("AB")).value, 2);
    // The file ended at 10 and the write began at 12, so bytes 10 and 11 read as zeros. The length
    // 14 has to be given because the text contains zero bytes.
    EXPECT_EQ(readHostFile(root_ / "SEEK.DAT"), std::string("0123456789\0\0AB", 14));
    ASSERT_TRUE(dos_->seek(handle, 4, SeekOrigin::Start).ok());
    // In DOS a write of no bytes sets the file's length, so a caller with nothing to write must
    // not call it by accident: here the file drops from 14 bytes to 4.
    EXPECT_EQ(dos_->write(handle, {}).value, 0);
    EXPECT_EQ(readHostFile(root_ / "SEEK.DAT"), "0123");
}

TEST_F(DosFiles, HandlesStartAtFiveAndTheTableHoldsTwenty) {
    writeHostFile(root_ / "A.DAT", "a");
    std::vector<std::uint16_t> handles;
    // Five of the twenty places are taken from the start, the console's handle 1 among them, which
    // leaves 15 to hand out: 5 to 19.
    for (int i = 0; i < 15; ++i) {
        const DosResult<std::uint16_t> opened = dos_->open("A.DAT", access::kRead);
        ASSERT_TRUE(opened.ok()) << i;
        handles.push_back(opened.value);
    }
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    EXPECT_EQ(dos_->open("A.DAT", access::kRead).error, DosError::TooManyOpenFiles);
    // The full table must be noticed before the host file is made, as the next check shows.
    EXPECT_EQ(dos_->create("B.DAT", 0).error, DosError::TooManyOpenFiles);
    EXPECT_FALSE(std::filesystem::exists(root_ / "B.DAT"));
    // Devices need a place in the table as files do, so NUL can't be opened either.
    EXPECT_EQ(dos_->open("NUL", access::kRead).error, DosError::TooManyOpenFiles);

    EXPECT_EQ(dos_->close(7), DosError::None);
    EXPECT_EQ(dos_->close(7), DosError::InvalidHandle);
    EXPECT_EQ(dos_->open("A.DAT", access::kRead).value, 7);  // the lowest free handle
    // 20 is the first number past the table, which tests the upper bound of the handle check.
    EXPECT_EQ(dos_->close(20), DosError::InvalidHandle);
    std::array<std::uint8_t, 1> one{};
    EXPECT_EQ(dos_->read(20, one).error, DosError::InvalidHandle);
}

// A device is found by the name part alone: extension, letter case and directory make no
// difference, so a file can't be reached under a device's name.
TEST_F(DosFiles, CharacterDevicesOpenByNameAnywhere) {
    dos_->addCharacterDevice("EMMXXXX0");
    std::filesystem::create_directory(root_ / "PICS");
    for (const char* name : {"EMMXXXX0", "emmxxxx0.sys", "C:\\PICS\\EMMXXXX0", "PICS\\EMMXXXX0.$$$",
                             "NUL", "\\nul.txt", "C:\\PICS\\NUL"}) {
        const DosResult<std::uint16_t> opened = dos_->open(name, access::kRead);
        ASSERT_TRUE(opened.ok()) << name;
        const DosResult<std::uint16_t> information = dos_->deviceInformation(opened.value);
        ASSERT_TRUE(information.ok()) << name;
        // Bit 0x80 tells a device from a file. Together with the output status 0xFF, which means
        // ready, it lets a program make sure that it opened the driver and not a file of that
        // name.
        EXPECT_NE(information.value & 0x80, 0) << name;
        const DosResult<std::uint8_t> status = dos_->outputStatus(opened.value);
        EXPECT_TRUE(status.ok() && status.value == 0xFF) << name;
        EXPECT_EQ(dos_->close(opened.value), DosError::None);
    }
    // "IF EXIST DIR\NUL": the directory of a device path must exist.
    EXPECT_EQ(dos_->open("C:\\NOSUCH\\NUL", access::kRead).error, DosError::PathNotFound);
    EXPECT_TRUE(hostNames(root_) == std::set<std::string>{"PICS"});

    const std::uint16_t null = dos_->open("NUL", access::kReadWrite).value;
    std::array<std::uint8_t, 8> buffer{};
    // NUL reports all 7 bytes as written and throws them away, and a read from it is at the end at
    // once.
    EXPECT_EQ(dos_->write(null, bytes("discard")).value, 7);
    EXPECT_EQ(dos_->read(null, buffer).value, 0);

    dos_->removeCharacterDevice("emmxxxx0");
    // Without the device the name is looked up as a plain file, and there is none.
    EXPECT_EQ(dos_->open("EMMXXXX0", access::kRead).error, DosError::FileNotFound);
    dos_->removeCharacterDevice("NUL");
    // NUL is built in, so asking for its removal has no effect.
    EXPECT_TRUE(dos_->open("NUL", access::kRead).ok());
}

TEST_F(DosFiles, DeviceInformationOfAFileGivesItsDriveAndWhetherItWasWritten) {
    writeHostFile(root_ / "A.DAT", "a");
    const std::uint16_t handle = dos_->open("A.DAT", access::kReadWrite).value;
    const DosResult<std::uint16_t> fresh = dos_->deviceInformation(handle);
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.value & 0x80, 0);  // not a device
    // The low six bits hold the drive counted from A = 0, so C gives 2.
    EXPECT_EQ(fresh.value & 0x3F, 2);  // drive C
    // Bit 0x40 is set while the file is unwritten and cleared by a write, so its sense is the
    // reverse of a "changed" flag.
    EXPECT_NE(fresh.value & 0x40, 0);  // not written yet
    EXPECT_EQ(dos_->outputStatus(handle).value, 0xFF);
    ASSERT_EQ(dos_->write(handle, bytes("b")).value, 1);
    EXPECT_EQ(dos_->deviceInformation(handle).value & 0x40, 0);
    // No handle 42 can exist in a table of twenty, so the query must fail and not return bits for
    // a made-up file.
    EXPECT_EQ(dos_->deviceInformation(42).error, DosError::InvalidHandle);
}

TEST_F(DosFiles, ConsoleOutputGoesToTheHostConsole) {
    // The string call ends at the first '$', which is not printed, so "ignored" never reaches the
    // console.
    dos_->writeString("\r\nThanks!\r\n$ignored");
    // A write by handle goes by its length, so here the '$' is an ordinary character and counts
    // among the 12.
    EXPECT_EQ(dos_->write(1, bytes("via handle $")).value, 12);
    EXPECT_EQ(console_, "\r\nThanks!\r\nvia handle $");
    EXPECT_NE(dos_->deviceInformation(1).value & 0x80, 0);
    try {
        // Ending the program is an exception that carries the exit code, so control must not come
        // back to the line after this.
        dos_->terminate(3);
        ADD_FAILURE() << "terminate returned";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 3);
    }
}

}  // namespace
}  // namespace talven::platform::testing
