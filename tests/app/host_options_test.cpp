// The EMS driver of a tnems reaches the virtual PC only through the host options: they read
// TALVEN_EMS_DRIVER, the virtual PC takes the address as a parameter and reads nothing itself.

#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "platform/machine.h"

namespace talven {
namespace {

constexpr char kAddress[] = "/tmp/tnems-test/driver";

std::optional<std::string> underTnems(const char* name) {
    if (std::string_view(name) == "TALVEN_EMS_DRIVER") return kAddress;
    return std::nullopt;
}

std::optional<std::string> outsideTnems(const char*) {
    return std::nullopt;
}

TEST(HostOptions, TheTnemsDriverAddressComesFromTheHostEnvironment) {
    EXPECT_EQ(app::tnemsDriverAddress(underTnems), kAddress);
    EXPECT_EQ(app::tnemsDriverAddress(outsideTnems), std::nullopt);
    const app::ParseResult under = app::parseHostOptions({"--ems", "off", "Q"}, underTnems);
    ASSERT_EQ(under.error, "");
    EXPECT_EQ(under.options.machine.tnemsAddress, kAddress);
    const app::ParseResult outside = app::parseHostOptions({"Q"}, outsideTnems);
    ASSERT_EQ(outside.error, "");
    EXPECT_EQ(outside.options.machine.tnemsAddress, std::nullopt);
}

TEST(HostOptions, AVirtualPcBuiltWithoutThemIgnoresTheVariable) {
    ::setenv("TALVEN_EMS_DRIVER", kAddress, 1);
    const platform::MachineConfig config;
    EXPECT_EQ(config.tnemsAddress, std::nullopt);
    EXPECT_EQ(app::tnemsDriverAddress(), kAddress);  // the host options do see it
    ::unsetenv("TALVEN_EMS_DRIVER");
}

}  // namespace
}  // namespace talven
