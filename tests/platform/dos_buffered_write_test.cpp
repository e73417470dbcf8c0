// One-byte writes kept in the handle: the file they make is the file a block write makes,
// every other call on the handle sees them in place, and the block that fails to go out is a
// disk error for the critical-error handler (a write fault on a full disk), with retry, fail
// and an unwinding handler.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

struct Unwind {};

class DosBufferedWrite : public DosTest {
protected:
    std::uint16_t createFile(std::string_view name) {
        const DosResult<std::uint16_t> created = dos_->create(name, 0);
        EXPECT_TRUE(created.ok());
        return created.value;
    }
    void writeBytes(std::uint16_t handle, std::string_view bytes) {
        for (const char c : bytes) {
            const std::array<std::uint8_t, 1> one{static_cast<std::uint8_t>(c)};
            ASSERT_EQ(dos_->write(handle, one).value, 1);
        }
    }
    void answerWith(std::vector<CriticalAction> answers) {
        answers_ = std::move(answers);
        dos_->exchangeCriticalErrorHandler([this](const CriticalError& error) {
            calls_.push_back(error);
            if (answers_.empty()) throw Unwind{};
            const std::size_t index = std::min(calls_.size(), answers_.size()) - 1;
            return answers_[index];
        });
    }
    static std::string pattern(std::size_t n) {
        std::string bytes;
        for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 37 + i / 200) & 0xFF);
        return bytes;
    }

    std::vector<CriticalAction> answers_;
    std::vector<CriticalError> calls_;
};

TEST_F(DosBufferedWrite, OneByteWritesMakeTheSameFileAsOneBlock) {
    const std::string bytes = pattern(10000);  // more than one block of pending bytes
    const std::uint16_t single = createFile("SINGLE.PRN");
    writeBytes(single, bytes);
    EXPECT_EQ(dos_->close(single), DosError::None);
    const std::uint16_t block = createFile("BLOCK.PRN");
    EXPECT_EQ(dos_->write(block, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size()))
                  .value,
              bytes.size());
    EXPECT_EQ(dos_->close(block), DosError::None);
    EXPECT_EQ(readHostFile(root_ / "SINGLE.PRN"), bytes);
    EXPECT_EQ(readHostFile(root_ / "BLOCK.PRN"), bytes);
}

TEST_F(DosBufferedWrite, EveryOtherCallOnTheHandleSeesThePendingBytesInPlace) {
    const std::uint16_t handle = createFile("MIX.BIN");
    writeBytes(handle, "abcde");
    EXPECT_EQ(dos_->seek(handle, 0, SeekOrigin::End).value, 5u);  // the length counts them
    EXPECT_EQ(dos_->seek(handle, 1, SeekOrigin::Start).value, 1u);
    std::array<std::uint8_t, 2> two{};
    EXPECT_EQ(dos_->read(handle, two).value, 2);
    EXPECT_EQ(std::string(two.begin(), two.end()), "bc");
    writeBytes(handle, "XY");  // over "de", from the position the read left
    const std::array<std::uint8_t, 3> block{'1', '2', '3'};
    EXPECT_EQ(dos_->write(handle, block).value, 3);  // a block goes after them
    writeBytes(handle, "z");
    EXPECT_EQ(dos_->write(handle, {}).value, 0);  // truncation at the position, after the byte
    EXPECT_EQ(dos_->close(handle), DosError::None);
    EXPECT_EQ(readHostFile(root_ / "MIX.BIN"), "abcXY123z");
}

TEST_F(DosBufferedWrite, AFullDiskAtTheBlockIsAWriteFaultThatRetryGetsPast) {
    answerWith({CriticalAction::Retry});
    const std::uint16_t handle = createFile("FULL.PRN");
    writeBytes(handle, "print job");
    dos_->injectFault('C', InjectedFault::DiskFull, 2);
    EXPECT_EQ(dos_->close(handle), DosError::None);
    ASSERT_EQ(calls_.size(), 2u);
    for (const CriticalError& call : calls_) {
        EXPECT_EQ(call.drive, 'C');
        EXPECT_EQ(call.kind, CriticalKind::WriteFault);
        EXPECT_TRUE(call.writing);
    }
    EXPECT_EQ(readHostFile(root_ / "FULL.PRN"), "print job");
}

TEST_F(DosBufferedWrite, AFailedBlockFailsTheCallThatWritesItAndTheHandleCloses) {
    struct Case {
        const char* name;
        InjectedFault fault;
        CriticalKind kind;
    };
    const Case cases[] = {
        {"full disk", InjectedFault::DiskFull, CriticalKind::WriteFault},
        {"write protected", InjectedFault::WriteProtect, CriticalKind::WriteProtect},
        {"not ready", InjectedFault::DriveNotReady, CriticalKind::DriveNotReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        answerWith({CriticalAction::Fail});
        const std::uint16_t handle = createFile("FAIL.PRN");
        writeBytes(handle, "lost?");
        dos_->injectFault('C', c.fault, 1);
        EXPECT_EQ(dos_->close(handle), DosError::FailedByCriticalHandler);
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].kind, c.kind);
        EXPECT_EQ(dos_->close(handle), DosError::InvalidHandle);  // closed all the same
        EXPECT_EQ(readHostFile(root_ / "FAIL.PRN"), "");

        // The block that fails may also be the one a read, a seek or the 4097th byte writes.
        calls_.clear();
        const std::uint16_t again = createFile("FAIL.PRN");
        writeBytes(again, pattern(4096));
        dos_->injectFault('C', c.fault, 1);
        const std::array<std::uint8_t, 1> one{'!'};
        EXPECT_EQ(dos_->write(again, one).error, DosError::FailedByCriticalHandler);
        EXPECT_EQ(calls_.size(), 1u);
        EXPECT_EQ(dos_->close(again), DosError::None);  // nothing was left pending
    }
}

TEST_F(DosBufferedWrite, AHandlerThatUnwindsKeepsTheBlockForTheNextCall) {
    answerWith({});  // every call throws
    const std::uint16_t handle = createFile("UNWIND.PRN");
    writeBytes(handle, "abc");
    dos_->injectFault('C', InjectedFault::DiskFull, 1);
    EXPECT_THROW(dos_->seek(handle, 0, SeekOrigin::Start), Unwind);
    EXPECT_EQ(dos_->close(handle), DosError::None);  // the block goes out now: the fault is spent
    EXPECT_EQ(readHostFile(root_ / "UNWIND.PRN"), "abc");
}

TEST_F(DosBufferedWrite, TheEndOfTheProcessWritesWhatIsPending) {
    const std::uint16_t handle = createFile("EXIT.PRN");
    writeBytes(handle, "at exit");
    EXPECT_THROW(dos_->terminate(0), ProcessExit);
    EXPECT_EQ(readHostFile(root_ / "EXIT.PRN"), "at exit");

    const std::uint16_t full = createFile("GONE.PRN");
    writeBytes(full, "xyz");
    dos_->injectFault('C', InjectedFault::DiskFull, 1);
    EXPECT_THROW(dos_->terminate(0), ProcessExit);
    EXPECT_NE(console_.find("Write fault error writing drive C"), std::string::npos);
}

}  // namespace
}  // namespace talven::platform::testing
