// The virtual PC under tnems: the Machine finds the driver through the "EMMXXXX0" check, which
// tnems's hook answers over the socket, and uses its pages through the shared frame; without
// a live driver it keeps its own; calls tnems does not serve go on to the driver before it.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine.h"
#include "platform/tnems_ems_client.h"
#include "tnems/live_tnems.h"

namespace tnems::testing {
namespace {

using talven::platform::DosError;
using talven::platform::Machine;
using talven::platform::MachineConfig;
using talven::platform::TnemsEmsClient;
namespace access = talven::platform::access;

MachineConfig configFor(const TempDirectory& drive, std::optional<std::string> address) {
    MachineConfig config;
    config.dos.drives = {{'C', drive.path()}};
    config.dos.consoleOut = [](std::string_view) {};
    config.tnemsAddress = std::move(address);
    return config;
}

TEST(TnemsClient, TheMachineFindsTnemsThroughTheDeviceCheckAndUsesItsFrame) {
    LiveTnems tnems(8);
    TempDirectory drive;
    MachineConfig config = configFor(drive, tnems.address());
    config.emsKB.reset();
    Machine machine(std::move(config));
    ASSERT_TRUE(machine.emsUnderTnems());

    // The check of start-up: a ready character device, as tnems's hook answers it.
    auto& dos = machine.dos();
    const auto opened = dos.open("EMMXXXX0", access::kRead);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value, 0x5D2C);
    EXPECT_EQ(dos.deviceInformation(opened.value).value, 0x0080);
    EXPECT_EQ(dos.outputStatus(opened.value).value, 0xFF);
    EXPECT_EQ(dos.close(opened.value), DosError::None);
    // A name the hook does not answer is DOS's: there is no such device or file.
    EXPECT_EQ(dos.open("EMMXXXX0.SYS", access::kRead).error, DosError::FileNotFound);

    auto& ems = *machine.ems();
    EXPECT_EQ(ems.status(), 0);
    std::uint16_t segment = 0, free = 0, total = 0, handle = 0;
    std::uint8_t version = 0;
    EXPECT_EQ(ems.pageFrame(segment), 0);
    EXPECT_EQ(segment, 0xE000);
    EXPECT_EQ(ems.version(version), 0);
    EXPECT_EQ(version, 0x32);
    ASSERT_EQ(ems.allocate(3, handle), 0);
    EXPECT_EQ(handle, 107);
    EXPECT_EQ(ems.pageCounts(free, total), 0);
    EXPECT_EQ(free, 5);
    EXPECT_EQ(total, 8);
    EXPECT_EQ(ems.directPages(handle, 0, 1), nullptr);

    // Pages written through the frame come back after they left it.
    std::uint8_t* frame = ems.frame();
    for (std::uint16_t k = 0; k < 3; ++k) {
        ASSERT_EQ(ems.map(handle, k, 2), 0);
        std::memset(frame + 2 * 16384, 0x40 + k, 16384);
    }
    for (std::uint16_t k = 0; k < 3; ++k) {
        ASSERT_EQ(ems.map(handle, k, 0), 0);
        EXPECT_EQ(frame[0], 0x40 + k);
        EXPECT_EQ(frame[16383], 0x40 + k);
    }
    EXPECT_EQ(ems.map(handle, 3, 0), 0x8A);
    EXPECT_EQ(ems.deallocate(handle), 0);
    EXPECT_EQ(ems.deallocate(handle), 0x83);
    tnems.stop();
    EXPECT_EQ(tnems.emulator().handlesInUse(), 0);
}

TEST(TnemsClient, WithoutALiveDriverTheBuiltInOneStays) {
    TempDirectory drive;
    for (const std::optional<std::string>& address :
         {std::optional<std::string>{}, std::optional<std::string>{"/nonexistent/tnems/ems"},
          std::optional<std::string>{""}}) {
        Machine machine(configFor(drive, address));
        EXPECT_FALSE(machine.emsUnderTnems());
        ASSERT_NE(machine.ems(), nullptr);
        std::uint16_t handle = 0;
        ASSERT_EQ(machine.ems()->allocate(2, handle), 0);
        EXPECT_NE(machine.ems()->directPages(handle, 0, 2), nullptr);
        const auto opened = machine.dos().open("EMMXXXX0", access::kRead);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(machine.dos().deviceInformation(opened.value).value, 0x00C0);
    }
}

TEST(TnemsClient, OnceTnemsHasEndedTheDriverFailsAndDosAnswersAlone) {
    LiveTnems tnems(4);
    TempDirectory drive;
    MachineConfig config = configFor(drive, tnems.address());
    config.emsKB.reset();
    Machine machine(std::move(config));
    ASSERT_TRUE(machine.emsUnderTnems());
    tnems.stop();
    EXPECT_EQ(machine.ems()->status(), 0x80);
    std::uint16_t handle = 0;
    EXPECT_EQ(machine.ems()->allocate(1, handle), 0x80);
    EXPECT_EQ(machine.dos().open("EMMXXXX0", access::kRead).error, DosError::FileNotFound);
    const auto file = machine.dos().create("A.TXT", 0);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(machine.dos().close(file.value), DosError::None);
}

TEST(TnemsClient, ProgramsConnectedTogetherShareOneDriver) {
    LiveTnems tnems(8);
    auto first = TnemsEmsClient::connect(tnems.address());
    auto second = TnemsEmsClient::connect(tnems.address());
    ASSERT_TRUE(first && second);
    std::uint16_t handle = 0, free = 0, total = 0;
    ASSERT_EQ(first->allocate(6, handle), 0);
    ASSERT_EQ(second->pageCounts(free, total), 0);
    EXPECT_EQ(free, 2);
    ASSERT_EQ(first->map(handle, 5, 1), 0);
    first->frame()[16384 + 9] = 0x99;
    EXPECT_EQ(second->frame()[16384 + 9], 0x99);  // one frame, as on DOS
    // The device opens once at a time, whichever program asks.
    auto& hookOne = first->deviceHook();
    auto& hookTwo = second->deviceHook();
    ASSERT_TRUE(hookOne.open("EMMXXXX0", 0));
    EXPECT_FALSE(hookTwo.open("EMMXXXX0", 0));
    first.reset();  // a program that goes away gives the device back
    const auto reopened = hookTwo.open("EMMXXXX0", 0);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->value, 0x5D2C);
}

TEST(TnemsClient, CallsTnemsDoesNotServeGoToTheDriverBeforeIt) {
    // The outer driver answers low handles with a mark of its own.
    LiveTnems outer(4, [](const Registers& in) {
        Registers out = in;
        out.bx = 0xBEEF;
        return std::optional<Registers>(out);
    });
    std::unique_ptr<PreviousDriver> previous = PreviousDriver::connect(outer.address());
    ASSERT_TRUE(previous);
    PreviousDriver* link = previous.get();
    LiveTnems inner(
        4, [link](const Registers& in) { return link->ems(in); }, link);
    auto client = TnemsEmsClient::connect(inner.address());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->call({0x4401, 0x0002, 0x0003}).bx, 0xBEEF);
    std::uint16_t handle = 0;
    ASSERT_EQ(client->allocate(1, handle), 0);
    EXPECT_EQ(client->call({0x4400, 0, handle}).ax, 0x0000);
    // The inner hook's device is taken: the next open is the outer hook's to answer.
    auto& hook = client->deviceHook();
    ASSERT_TRUE(hook.open("EMMXXXX0", 0));
    const auto second = hook.open("EMMXXXX0", 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, 0x5D2C);
    EXPECT_FALSE(hook.open("EMMXXXX0", 0));
    inner.stop();
    outer.stop();
    EXPECT_EQ(inner.emulator().handlesInUse(), 1);
    EXPECT_EQ(outer.emulator().handlesInUse(), 0);
}

}  // namespace
}  // namespace tnems::testing
