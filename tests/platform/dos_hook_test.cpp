// A resident program's hook on DOS calls: it sees open, close and the IOCTL queries first, may
// answer them with handles of its own, and lets everything else go on to DOS.

#include <vector>

#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

constexpr std::uint16_t kHookHandle = 0x5D2C;

// Answers the name "HOOKED" (exactly) with its own handle, and the calls on that handle with
// words DOS itself would never give, so that whoever answered shows in the result.
class RecordingHook final : public DosCallHook {
public:
    std::optional<DosResult<std::uint16_t>> open(std::string_view path,
                                                 std::uint8_t accessMode) override {
        seen.push_back("open " + std::string(path) + " " + std::to_string(accessMode));
        if (path != "HOOKED") return std::nullopt;
        return DosResult<std::uint16_t>{kHookHandle, DosError::None};
    }
    std::optional<DosError> close(std::uint16_t handle) override {
        seen.push_back("close " + std::to_string(handle));
        if (handle != kHookHandle) return std::nullopt;
        return DosError::None;
    }
    std::optional<DosResult<std::uint16_t>> deviceInformation(std::uint16_t handle) override {
        seen.push_back("info " + std::to_string(handle));
        if (handle != kHookHandle) return std::nullopt;
        return DosResult<std::uint16_t>{0x0080, DosError::None};
    }
    std::optional<DosResult<std::uint8_t>> outputStatus(std::uint16_t handle) override {
        seen.push_back("status " + std::to_string(handle));
        if (handle != kHookHandle) return std::nullopt;
        return DosResult<std::uint8_t>{0x5A, DosError::None};
    }
    std::vector<std::string> seen;
};

class DosHook : public DosTest {};

TEST_F(DosHook, AnsweredCallsNeverReachDos) {
    RecordingHook hook;
    dos_->setCallHook(&hook);
    const DosResult<std::uint16_t> opened = dos_->open("HOOKED", access::kRead);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value, kHookHandle);
    const DosResult<std::uint16_t> info = dos_->deviceInformation(kHookHandle);
    EXPECT_TRUE(info.ok());
    EXPECT_EQ(info.value, 0x0080);  // DOS's own devices say C0h
    const DosResult<std::uint8_t> ready = dos_->outputStatus(kHookHandle);
    EXPECT_TRUE(ready.ok());
    EXPECT_EQ(ready.value, 0x5A);  // DOS says FFh
    EXPECT_EQ(dos_->close(kHookHandle), DosError::None);
    // DOS knows nothing of the hook's handle: a call the hook does not see is refused.
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(dos_->read(kHookHandle, buffer).error, DosError::InvalidHandle);
    EXPECT_EQ(hook.seen, (std::vector<std::string>{"open HOOKED 0", "info 23852", "status 23852",
                                                   "close 23852"}));
    // No DOS handle was used up by the hook's open.
    const DosResult<std::uint16_t> file = dos_->create("A.TXT", 0);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value, 5);
}

TEST_F(DosHook, CallsTheHookPassesOnAreServedByDos) {
    writeHostFile(root_ / "PLAIN.TXT", "abc");
    RecordingHook hook;
    dos_->setCallHook(&hook);
    EXPECT_EQ(readThroughDos("PLAIN.TXT"), "abc");
    const DosResult<std::uint16_t> file = dos_->open("PLAIN.TXT", access::kReadWrite);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(dos_->deviceInformation(file.value).value, 0x0042);  // drive C, not yet written
    EXPECT_EQ(dos_->outputStatus(file.value).value, 0xFF);
    EXPECT_EQ(dos_->close(file.value), DosError::None);
    EXPECT_EQ(dos_->open("hooked", access::kRead).error, DosError::FileNotFound);
    EXPECT_EQ(hook.seen.front(), "open PLAIN.TXT 0");
    EXPECT_EQ(hook.seen.back(), "open hooked 0");
}

TEST_F(DosHook, TakingTheHookOutLeavesDosAlone) {
    RecordingHook hook;
    dos_->setCallHook(&hook);
    dos_->setCallHook(nullptr);
    EXPECT_EQ(dos_->open("HOOKED", access::kRead).error, DosError::FileNotFound);
    EXPECT_EQ(dos_->deviceInformation(kHookHandle).error, DosError::InvalidHandle);
    EXPECT_TRUE(hook.seen.empty());
}

}  // namespace
}  // namespace talven::platform::testing
