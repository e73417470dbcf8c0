// Critical errors (interrupt 24h) from injected faults and from a drive whose host directory is
// missing, the handler's answers, handlers that unwind, and Ctrl-Break on every service call.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

// Plants disk faults under single DOS calls and checks what the program sees: how often the
// critical error handler runs, what it is told, and which error its answer turns into. Most tests
// open their file first, install a handler, inject a fault and then run one call, since a fault
// waits for the next call it can apply to. The recording handler shares its answers and its call
// list with the test. Further tests take away a drive's host directory, throw out of the handler,
// or raise Ctrl-Break before the service calls. Handlers leave a call by throwing this type, so a
// test can tell it from ProcessExit.
struct Unwind {};  // what a handler throws, standing in for the system's own unwinds

// Adds a known ten-byte file and a recording handler to the DOS fixture. No handler is installed
// until a test asks for one.
class DosCritical : public DosTest {
protected:
    void SetUp() override {
        // The base has to run first because it prepares the DOS object and the root directory that
        // the file is written to.
        DosTest::SetUp();
        writeHostFile(root_ / "DATA.BIN", "0123456789");
    }

    // Installs a handler that records every call and answers from `answers` (the last one
    // repeats).
    void answerWith(std::vector<CriticalAction> answers) {
        // Earlier records stay in calls_, so a test that installs a second handler either clears
        // them or counts on.
        answers_ = std::move(answers);
        dos_->exchangeCriticalErrorHandler([this](const CriticalError& error) {
            calls_.push_back(error);
            // The call was recorded just above, so the count is at least 1. With answers {Retry,
            // Fail}, calls 1, 2 and 3 use indexes 0, 1 and 1. The list must not be empty, or the
            // subtraction would wrap round.
            const std::size_t index = std::min(calls_.size(), answers_.size()) - 1;
            return answers_[index];
        });
    }

    // Read and write access by default, so that one handle serves both the read and the write
    // operation.
    std::uint16_t openData(std::uint8_t mode = access::kReadWrite) {
        const DosResult<std::uint16_t> opened = dos_->open("DATA.BIN", mode);
        EXPECT_TRUE(opened.ok());
        return opened.value;
    }

    std::vector<CriticalAction> answers_;
    std::vector<CriticalError> calls_;
};

// One DOS call of each kind that can meet a critical error, returning its error.
struct Operation {
    const char* name;
    // The handle matters to read and write alone; the operations that work by path ignore it, and
    // tests may pass 0 to them.
    std::function<DosError(Dos&, std::uint16_t handle)> run;
};

const Operation kOpen{"open", [](Dos& dos, std::uint16_t) {
                          const DosResult<std::uint16_t> r = dos.open("DATA.BIN", access::kRead);
                          // Closes what it opened, so running the operation many times doesn't use
                          // up the handle table.
                          if (r.ok()) dos.close(r.value);
                          return r.error;
                      }};
// Leaves NEW.BIN behind when it succeeds, so its absence shows that a failed create made nothing.
const Operation kCreate{"create", [](Dos& dos, std::uint16_t) {
                            const DosResult<std::uint16_t> r = dos.create("NEW.BIN", 0);
                            if (r.ok()) dos.close(r.value);
                            return r.error;
                        }};
const Operation kRead{"read", [](Dos& dos, std::uint16_t handle) {
                          std::array<std::uint8_t, 4> buffer{};
                          return dos.read(handle, buffer).error;
                      }};
// Writes four bytes at the current position, so a success changes DATA.BIN and later tests of its
// contents must allow for "wxyz".
const Operation kWrite{"write", [](Dos& dos, std::uint16_t handle) {
                           const std::array<std::uint8_t, 4> buffer = {'w', 'x', 'y', 'z'};
                           return dos.write(handle, buffer).error;
                       }};
const Operation kRemove{"remove", [](Dos& dos, std::uint16_t) { return dos.remove("DATA.BIN"); }};
const Operation kFind{"find", [](Dos& dos, std::uint16_t) {
                          FindRecord record;
                          return dos.findFirst("*.*", 0, record);
                      }};
const Operation kFreeSpace{"free space",
                           [](Dos& dos, std::uint16_t) { return dos.freeSpace('C').error; }};

// Checks fault by fault that the handler learns the drive, the kind and the direction. Ignore is
// run beside Fail because both must end the call with the same error.
TEST_F(DosCritical, InjectedFaultsReachTheHandlerWithDriveKindAndDirection) {
    struct Case {
        InjectedFault fault;
        const Operation& operation;
        CriticalKind kind;
        bool writing;
    };
    const Case cases[] = {
        {InjectedFault::DriveNotReady, kOpen, CriticalKind::DriveNotReady, false},
        {InjectedFault::DriveNotReady, kFreeSpace, CriticalKind::DriveNotReady, false},
        {InjectedFault::DriveNotReady, kWrite, CriticalKind::DriveNotReady, true},
        {InjectedFault::WriteProtect, kCreate, CriticalKind::WriteProtect, true},
        {InjectedFault::WriteProtect, kWrite, CriticalKind::WriteProtect, true},
        {InjectedFault::WriteProtect, kRemove, CriticalKind::WriteProtect, true},
        {InjectedFault::ReadFault, kRead, CriticalKind::ReadFault, false},
        {InjectedFault::ReadFault, kFind, CriticalKind::ReadFault, false},
    };
    for (const Case& c : cases) {
        for (const CriticalAction answer : {CriticalAction::Fail, CriticalAction::Ignore}) {
            // The file is opened before the fault is planted, otherwise DriveNotReady would strike
            // this open and never reach the operation under test.
            const std::uint16_t handle = openData();
            calls_.clear();
            answerWith({answer});
            // The drive is named in lower case here, yet the handler must be told 'C'.
            dos_->injectFault('c', c.fault);
            EXPECT_EQ(c.operation.run(*dos_, handle), DosError::FailedByCriticalHandler)
                << c.operation.name;
            // Asserted and not just expected, because the lines below index the first record.
            ASSERT_EQ(calls_.size(), 1u) << c.operation.name;
            EXPECT_EQ(calls_[0].drive, 'C');
            EXPECT_EQ(calls_[0].kind, c.kind) << c.operation.name;
            EXPECT_EQ(calls_[0].writing, c.writing) << c.operation.name;
            // The fault was used up: the same call works now.
            EXPECT_EQ(c.operation.run(*dos_, handle), DosError::None) << c.operation.name;
            EXPECT_EQ(calls_.size(), 1u) << c.operation.name;
            dos_->close(handle);
            // Remove deletes the file and write changes it on the second, successful run, so the
            // next round needs it restored.
            writeHostFile(root_ / "DATA.BIN", "0123456789");
        }
    }
}

// A fault that doesn't fit an operation must stay pending and not be spent on it, nor may it reach
// the handler.
TEST_F(DosCritical, FaultsOnlyMeetTheOperationsTheyCanHappenTo) {
    answerWith({CriticalAction::Fail});
    const std::uint16_t handle = openData();
    dos_->injectFault('C', InjectedFault::WriteProtect);
    EXPECT_EQ(kRead.run(*dos_, handle), DosError::None);  // a write-protected disk reads
    EXPECT_EQ(kOpen.run(*dos_, handle), DosError::None);
    // A count of 0 takes back the fault still waiting, since neither the read nor the open used
    // it. Without this the write below would meet the write protection.
    dos_->injectFault('C', InjectedFault::WriteProtect, 0);
    dos_->injectFault('C', InjectedFault::ReadFault);
    EXPECT_EQ(kWrite.run(*dos_, handle), DosError::None);
    dos_->injectFault('C', InjectedFault::ReadFault, 0);
    // Devices and seeks touch no disk.
    dos_->injectFault('C', InjectedFault::DriveNotReady);
    EXPECT_TRUE(dos_->seek(handle, 0, SeekOrigin::Start).ok());
    // Handle 1 is the console, so the write succeeds although drive C is marked as not ready.
    EXPECT_EQ(kWrite.run(*dos_, 1), DosError::None);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(DosCritical, RetryRedoesTheOperationUntilItSucceeds) {
    answerWith({CriticalAction::Retry});
    const std::uint16_t handle = openData();
    // Three faults mean three handler calls, each answered with Retry; the fourth try goes
    // through.
    dos_->injectFault('C', InjectedFault::ReadFault, 3);
    std::array<std::uint8_t, 4> buffer{};
    const DosResult<std::uint16_t> got = dos_->read(handle, buffer);
    EXPECT_EQ(got.error, DosError::None);
    EXPECT_EQ(got.value, 4);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "0123");  // the failed tries moved nothing
    EXPECT_EQ(calls_.size(), 3u);
    // The position moved by one read of 4 bytes and not by the failed tries, so a retry starts
    // from where the first try did.
    EXPECT_EQ(dos_->seek(handle, 0, SeekOrigin::Current).value, 4u);
}

// With no handler the caller gets the code of the fault itself, where a handler's Fail would give
// the general FailedByCriticalHandler. Each case uses up its fault, so the next one meets only its
// own.
TEST_F(DosCritical, WithoutAHandlerTheCallFailsWithTheDosError) {
    const std::uint16_t handle = openData();
    struct Case {
        InjectedFault fault;
        const Operation& operation;
        DosError error;
    };
    const Case cases[] = {
        {InjectedFault::DriveNotReady, kOpen, DosError::NotReady},
        {InjectedFault::WriteProtect, kWrite, DosError::WriteProtect},
        {InjectedFault::ReadFault, kRead, DosError::ReadFault},
    };
    for (const Case& c : cases) {
        dos_->injectFault('C', c.fault);
        EXPECT_EQ(c.operation.run(*dos_, handle), c.error) << c.operation.name;
    }
}

// Adds drive A, mapped to a directory that doesn't exist, and starts on it. The recording handler
// is inherited.
class DosMissingDrive : public DosCritical {
protected:
    DosConfig config() {
        DosConfig config = DosTest::config();
        config.drives.push_back({'A', floppy_});
        config.currentDrive = 'A';  // started from the empty floppy drive
        return config;
    }
    void SetUp() override {
        // The DOS object is built here, in place of the base class's set-up, because the drive
        // table and the current drive have to be in the configuration it starts with.
        dos_ = std::make_unique<Dos>(config(), breakSignal_);
        writeHostFile(root_ / "DATA.BIN", "0123456789");
    }
    // Only the path is worked out; creating the directory stands for putting in a disk, and
    // removing it for taking the disk out.
    std::filesystem::path floppy_ = temp_.path() / "floppy";
};

TEST_F(DosMissingDrive, AMissingHostDirectoryIsADriveNotReady) {
    EXPECT_EQ(dos_->currentDrive(), 'A');
    EXPECT_EQ(dos_->open("A:\\X.PCX", access::kRead).error, DosError::NotReady);
    // No drive in the path, so the current drive A is used and the result is the same as with
    // "A:\".
    EXPECT_EQ(dos_->open("X.PCX", access::kRead).error, DosError::NotReady);
    EXPECT_EQ(dos_->freeSpace('A').error, DosError::NotReady);
    FindRecord record;
    EXPECT_EQ(dos_->findFirst("A:\\*.*", attr::kDirectory, record), DosError::NotReady);
    // A device name alone touches no drive, not even the current one.
    dos_->addCharacterDevice("EMMXXXX0");
    EXPECT_TRUE(dos_->open("EMMXXXX0", access::kRead).ok());
    EXPECT_TRUE(dos_->open("NUL", access::kRead).ok());
    // With a directory in front of it even a device name needs the drive, since that directory has
    // to be looked up.
    EXPECT_EQ(dos_->open("A:\\NUL", access::kRead).error, DosError::NotReady);

    // The user puts the disk in and answers "retry".
    dos_->exchangeCriticalErrorHandler([this](const CriticalError& error) {
        // The handler mends the cause before it answers, so the retry succeeds and there is just
        // one call to record.
        calls_.push_back(error);
        std::filesystem::create_directories(floppy_);
        return CriticalAction::Retry;
    });
    const DosResult<std::uint16_t> created = dos_->create("A:\\PICTURE.PCX", 0);
    ASSERT_TRUE(created.ok());
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].drive, 'A');
    EXPECT_EQ(calls_[0].kind, CriticalKind::DriveNotReady);
    EXPECT_TRUE(std::filesystem::exists(floppy_ / "PICTURE.PCX"));

    // The disk goes away under an open file: what it holds still reads, but nothing is written
    // where it would be lost.
    ASSERT_EQ(kWrite.run(*dos_, created.value), DosError::None);
    dos_->close(created.value);
    // Opened again to get a handle at position 0; the write above left "wxyz" in the file for the
    // read to find.
    const std::uint16_t handle = dos_->open("A:\\PICTURE.PCX", access::kReadWrite).value;
    std::filesystem::remove_all(floppy_);
    // The one call recorded earlier stays in the list, so the counts below go on from 1.
    answerWith({CriticalAction::Fail});
    std::array<std::uint8_t, 8> back{};
    const DosResult<std::uint16_t> read = dos_->read(handle, back);
    EXPECT_EQ(read.error, DosError::None);
    EXPECT_EQ(read.value, 4);
    EXPECT_EQ(back[0], 'w');
    // Still 1: the read from the open file met no critical error, although the directory is gone.
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(kWrite.run(*dos_, handle), DosError::FailedByCriticalHandler);
    EXPECT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_.back().kind, CriticalKind::DriveNotReady);
}

// Abort is not an error return. It leaves the call as a ProcessExit exception with code 0xFF, and
// the handle must be closed by the time a caller catches it.
TEST_F(DosCritical, AbortEndsTheProgramAndClosesItsFiles) {
    answerWith({CriticalAction::Abort});
    const std::uint16_t handle = openData();
    dos_->injectFault('C', InjectedFault::ReadFault);
    try {
        kRead.run(*dos_, handle);
        ADD_FAILURE() << "the read returned";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 0xFF);
    }
    EXPECT_EQ(dos_->close(handle), DosError::InvalidHandle);
}

// An exception passing through a DOS call must not leave a half-made file or a used table entry.
// The handlers capture current by reference, so they see the handle of the moment, and 0 stands
// for none.
TEST_F(DosCritical, AHandlerThatUnwindsLeavesNoHandleOrFileBehind) {
    // As the disk error prompt's cancel does: close the current file, then unwind.
    std::uint16_t current = 0;
    dos_->exchangeCriticalErrorHandler([&](const CriticalError&) -> CriticalAction {
        if (current != 0) dos_->close(current);
        throw Unwind{};
    });
    current = openData();
    dos_->injectFault('C', InjectedFault::ReadFault);
    // The handler closes the handle while the read on it is still under way, and the exception
    // then has to pass through that read.
    EXPECT_THROW(kRead.run(*dos_, current), Unwind);
    EXPECT_EQ(dos_->close(current), DosError::InvalidHandle);

    // A handler that closes the file and asks for a retry finds the handle gone.
    current = openData();
    dos_->exchangeCriticalErrorHandler([&](const CriticalError&) {
        dos_->close(current);
        return CriticalAction::Retry;
    });
    dos_->injectFault('C', InjectedFault::ReadFault);
    // The retry has to look the handle up again. Going on with the entry found before the handler
    // ran would use a file that is already closed.
    EXPECT_EQ(kRead.run(*dos_, current), DosError::InvalidHandle);
    dos_->exchangeCriticalErrorHandler([&](const CriticalError&) -> CriticalAction {
        if (current != 0) dos_->close(current);
        throw Unwind{};
    });

    // The last handle is closed already, so 0 keeps the handler from closing it a second time.
    current = 0;
    dos_->injectFault('C', InjectedFault::WriteProtect);
    EXPECT_THROW(kCreate.run(*dos_, 0), Unwind);
    // The fault has to strike before the host file is made, or an empty NEW.BIN would stay behind.
    EXPECT_FALSE(std::filesystem::exists(root_ / "NEW.BIN"));
    dos_->injectFault('C', InjectedFault::DriveNotReady);
    EXPECT_THROW(kOpen.run(*dos_, 0), Unwind);

    // All fifteen handles are free again.
    for (std::uint16_t expected = 5; expected < 20; ++expected) {
        EXPECT_EQ(dos_->open("DATA.BIN", access::kRead).value, expected);
    }
}

// DOS reports a full disk by a short count, not by an error code, so a caller has to compare the
// count with what it asked for. The handler is set up only to show that it isn't called.
TEST_F(DosCritical, AFullDiskMakesWritesShortWithoutAnError) {
    answerWith({CriticalAction::Fail});
    const std::uint16_t handle = openData();
    dos_->injectFault('C', InjectedFault::DiskFull);
    const std::array<std::uint8_t, 3> abc = {'a', 'b', 'c'};
    const DosResult<std::uint16_t> full = dos_->write(handle, abc);
    EXPECT_EQ(full.error, DosError::None);
    EXPECT_EQ(full.value, 0);
    // The fault served one write. This one starts at the unchanged position 0 and replaces "012",
    // which gives "abc3456789".
    EXPECT_EQ(dos_->write(handle, abc).value, 3);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(readHostFile(root_ / "DATA.BIN"), "abc3456789");
}

// The handler makes a DOS call of its own that meets a fault. Calling the handler again could go
// on without end, so the inner call must return NotReady, as if none were installed, while the
// outer one still gets the handler's Fail.
TEST_F(DosCritical, FaultsMetInsideTheHandlerFailWithoutCallingItAgain) {
    int depth = 0;
    DosError inner = DosError::None;
    dos_->exchangeCriticalErrorHandler([&](const CriticalError&) {
        ++depth;
        dos_->injectFault('C', InjectedFault::DriveNotReady);
        inner = kOpen.run(*dos_, 0);
        return CriticalAction::Fail;
    });
    dos_->injectFault('C', InjectedFault::DriveNotReady);
    EXPECT_EQ(kOpen.run(*dos_, 0), DosError::FailedByCriticalHandler);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(inner, DosError::NotReady);
}

// Each call has to look at the break signal before it does any work. The handler throws, so a call
// that acted first would leave a trace that the checks at the end can find.
TEST_F(DosCritical, EveryServiceCallChecksCtrlBreakFirst) {
    const std::uint16_t handle = openData();
    const std::uint16_t program = dos_->programSegment();
    std::array<std::uint8_t, 4> buffer{};
    // Never filled by a search, so find next has nothing to go on; the break has to come before
    // the record is used.
    FindRecord record;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"open", [&] { dos_->open("DATA.BIN", access::kRead); }},
        {"create", [&] { dos_->create("NEW.BIN", 0); }},
        {"read", [&] { dos_->read(handle, buffer); }},
        {"write", [&] { dos_->write(handle, std::span<const std::uint8_t>(buffer)); }},
        {"seek", [&] { dos_->seek(handle, 0, SeekOrigin::End); }},
        {"close", [&] { dos_->close(handle); }},
        {"remove", [&] { dos_->remove("DATA.BIN"); }},
        {"find first", [&] { dos_->findFirst("*.*", 0, record); }},
        {"find next", [&] { dos_->findNext(record); }},
        {"free space", [&] { dos_->freeSpace('C'); }},
        {"allocate", [&] { dos_->allocate(1); }},
        {"release", [&] { dos_->release(program); }},
        {"memory", [&] { dos_->memory(program, 1); }},
        {"current directory", [&] { dos_->currentDirectory('C'); }},
        {"resize", [&] { dos_->resize(program, 1); }},
        {"device information", [&] { dos_->deviceInformation(handle); }},
        {"output status", [&] { dos_->outputStatus(handle); }},
        {"write string", [&] { dos_->writeString("x"); }},
        {"terminate", [&] { dos_->terminate(0); }},
    };
    // Installed after the set-up calls and the open, which have to complete normally.
    breakSignal_.exchangeHandler([] { throw Unwind{}; });
    for (const auto& [name, call] : calls) {
        // The signal is raised anew for each call, since handling it clears it, and that holds
        // even when the handler leaves by an exception.
        breakSignal_.raise();
        EXPECT_THROW(call(), Unwind) << name;
        EXPECT_FALSE(breakSignal_.pending()) << name;
    }
    // The closing checks make DOS calls too, and must not meet the throwing handler.
    breakSignal_.exchangeHandler({});
    // None of them did its work.
    EXPECT_EQ(readHostFile(root_ / "DATA.BIN"), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(root_ / "NEW.BIN"));
    EXPECT_EQ(dos_->close(handle), DosError::None);
    // The lowest free handle is the same number as before, so the interrupted open and create took
    // none.
    EXPECT_EQ(dos_->open("DATA.BIN", access::kRead).value, handle);
    EXPECT_TRUE(console_.empty());
}

}  // namespace
}  // namespace talven::platform::testing
