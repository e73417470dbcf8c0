// The EMS driver of a tnems reaches the virtual PC only through the host options: they read
// TALVEN_EMS_DRIVER, the virtual PC takes the address as a parameter and reads nothing itself.

#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace talven {
namespace {

// The tests compare this only as text, so any distinct string would do.
constexpr char kAddress[] = "/tmp/tnems-test/driver";

// Handed to the parser as its way of looking up a variable. It answers one name and gives nullopt
// for the others, so the result doesn't depend on the environment the tests run in.
std::optional<std::string> underTnems(const char* name) {
    if (std::string_view(name) == "TALVEN_EMS_DRIVER") return kAddress;
    return std::nullopt;
}

// The same lookup with nothing set, which leaves the parser to its options and defaults.
std::optional<std::string> outsideTnems(const char*) {
    return std::nullopt;
}

TEST(HostOptions, TheTnemsDriverAddressComesFromTheHostEnvironment) {
    EXPECT_EQ(app::tnemsDriverAddress(underTnems), kAddress);
    EXPECT_EQ(app::tnemsDriverAddress(outsideTnems), std::nullopt);
    // The address is expected even with EMS switched off: the option and the variable are taken
    // independently.
    const app::ParseResult under = app::parseHostOptions({"--ems", "off", "Q"}, underTnems);
    ASSERT_EQ(under.error, "");
    EXPECT_EQ(under.options.machine.tnemsAddress, kAddress);
    const app::ParseResult outside = app::parseHostOptions({"Q"}, outsideTnems);
    ASSERT_EQ(outside.error, "");
    EXPECT_EQ(outside.options.machine.tnemsAddress, std::nullopt);
}

TEST(HostOptions, AVirtualPcBuiltWithoutThemIgnoresTheVariable) {
    ::setenv("TALVEN_EMS_DRIVER", kAddress, 1);
    // Built while the variable is set, for otherwise an empty address would prove nothing. The
    // checks below are EXPECT, not ASSERT, so a failure still reaches the unsetenv and the
    // variable doesn't leak into later tests of this process.
    const platform::MachineConfig config;
    EXPECT_EQ(config.tnemsAddress, std::nullopt);
    EXPECT_EQ(app::tnemsDriverAddress(), kAddress);  // the host options do see it
    ::unsetenv("TALVEN_EMS_DRIVER");
}

// A lookup receives only the variable's name, so the value of the current case reaches
// drivesVariable through here. It must be set before each parse.
const char* drivesValue = "";

std::optional<std::string> drivesVariable(const char* name) {
    if (std::string_view(name) == "TALVEN_DRIVES") return drivesValue;
    return std::nullopt;
}

TEST(HostOptions, TalvenDrivesIsAListSeparatedBySemicolons) {
    struct Case {
        const char* value;
        std::vector<std::pair<char, std::string>> drives;
        // The start of the expected message; empty when the value must parse.
        const char* error;
    };
    // Empty items between semicolons are skipped, letters come out in upper case, and drives keep
    // the order they were named in: ";;d=/a;;C=/b;" gives D, then C. A letter named twice keeps
    // one entry with the later directory, and one bad item refuses the whole list, even after a
    // good one.
    const Case cases[] = {
        {"C=/pics", {{'C', "/pics"}}, ""},
        {"C=/pics;D=/archive/old", {{'C', "/pics"}, {'D', "/archive/old"}}, ""},
        {";;d=/a;;C=/b;", {{'D', "/a"}, {'C', "/b"}}, ""},
        {"C=/first;c=/second", {{'C', "/second"}}, ""},
        {"C=/ok;nonsense", {}, "TALVEN_DRIVES: --drive wants LETTER=DIRECTORY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        drivesValue = c.value;
        const app::ParseResult parsed = app::parseHostOptions({"Q"}, drivesVariable);
        if (*c.error != 0) {
            // rfind from position 0 can match only at the start, so the message must open with the
            // variable's name but may go on after the expected text.
            EXPECT_EQ(parsed.error.rfind(c.error, 0), 0U) << parsed.error;
            continue;
        }
        ASSERT_EQ(parsed.error, "");
        // Flattened to pairs so that one comparison covers letters, directories, count and order.
        std::vector<std::pair<char, std::string>> drives;
        for (const platform::DriveMapping& d : parsed.options.machine.dos.drives)
            drives.emplace_back(d.letter, d.hostDirectory.string());
        EXPECT_EQ(drives, c.drives);
    }
}

TEST(HostOptions, AKeysFileGivesItsBytesWithoutItsLineBreaks) {
    const std::string path = ::testing::TempDir() + "host-options-keys.txt";
    {
        // Binary mode, so that the CR and LF bytes reach the file exactly as written.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("F\r\nA\n\x01\xff Z", f);
        std::fclose(f);
    }
    const app::ParseResult parsed = app::parseHostOptions({"--keys", path, "Q"}, outsideTnems);
    ASSERT_EQ(parsed.error, "");
    // Nine bytes were written; the one CR and two LFs go, while the control byte, 0xff and the
    // space stay as keys.
    EXPECT_EQ(parsed.options.keys, (std::vector<std::uint8_t>{'F', 'A', 0x01, 0xff, ' ', 'Z'}));
    // Removed so that the same path now names a missing file, whose error must give the option,
    // the path and the system's reason.
    std::remove(path.c_str());
    const app::ParseResult missing = app::parseHostOptions({"--keys", path, "Q"}, outsideTnems);
    EXPECT_EQ(missing.error, "--keys: cannot read " + path + ": No such file or directory");
}

// LPT3 is set here only to be overridden by an option; LPT2 and COM1 have no rival and must come
// through.
std::optional<std::string> portVariables(const char* name) {
    const std::string_view n = name;
    if (n == "TALVEN_LPT2") return "|lp -o raw";
    if (n == "TALVEN_LPT3") return "/tmp/from-environment.prn";
    if (n == "TALVEN_COM1") return "/dev/ttyS0";
    return std::nullopt;
}

TEST(HostOptions, PrinterAndSerialPortsMapToFilesDevicesAndCommands) {
    using Kind = platform::PortTarget::Kind;
    const app::ParseResult parsed = app::parseHostOptions(
        {"--lpt", "1=/dev/usb/lp0", "--lpt", "3=|cat >> out.prn", "--com", "2=/dev/ttyUSB0", "Q"},
        portVariables);
    ASSERT_EQ(parsed.error, "");
    const platform::PortConfig& ports = parsed.options.machine.ports;
    // Ports count from 1 in the options and from 0 in the arrays, so LPT3 is lpt[2]. The test
    // stops here if one is unmapped, since the lines below dereference them.
    ASSERT_TRUE(ports.lpt[0] && ports.lpt[1] && ports.lpt[2]);
    EXPECT_EQ(ports.lpt[0]->kind, Kind::Path);
    EXPECT_EQ(ports.lpt[0]->where, "/dev/usb/lp0");
    EXPECT_EQ(ports.lpt[1]->kind, Kind::Command);  // from the environment
    // The leading bar marks a command and isn't part of it.
    EXPECT_EQ(ports.lpt[1]->where, "lp -o raw");
    EXPECT_EQ(ports.lpt[2]->kind, Kind::Command);  // the option wins over the variable
    EXPECT_EQ(ports.lpt[2]->where, "cat >> out.prn");
    ASSERT_TRUE(ports.com[0] && ports.com[1]);
    EXPECT_EQ(ports.com[0]->where, "/dev/ttyS0");
    EXPECT_EQ(ports.com[1]->where, "/dev/ttyUSB0");
    EXPECT_FALSE(ports.com[2]);
    // Options and their values are taken out of the command tail; what is left keeps the leading
    // space a DOS tail has.
    EXPECT_EQ(parsed.options.machine.dos.commandTail, " Q");

    // An empty target unmaps what the environment mapped.
    const app::ParseResult unmapped = app::parseHostOptions({"--lpt", "2="}, portVariables);
    ASSERT_EQ(unmapped.error, "");
    EXPECT_FALSE(unmapped.options.machine.ports.lpt[1]);
}

TEST(HostOptions, MalformedPortOptionsAreRefusedWithTheirName) {
    // In turn: a printer number past 3, no number at all, a bar with no command after it, a port
    // number of 0, a command on a serial port, and an option without its value.
    const std::vector<std::vector<std::string>> cases = {
        {"--lpt", "4=/dev/usb/lp0"}, {"--lpt", "/dev/usb/lp0"}, {"--lpt", "1=|"},
        {"--com", "0=/dev/ttyS0"},   {"--com", "1=|cat"},       {"--lpt"},
    };
    for (const auto& args : cases) {
        const app::ParseResult parsed = app::parseHostOptions(args, outsideTnems);
        EXPECT_NE(parsed.error.find(args[0]), std::string::npos)
            << args.back() << ": " << parsed.error;
    }
    // The rule against commands on serial ports holds for variables too, and the error then opens
    // with the variable's name instead of an option's.
    const app::ParseResult badVariable = app::parseHostOptions({}, [](const char* name) {
        return std::string_view(name) == "TALVEN_COM3" ? std::optional<std::string>("|x")
                                                       : std::nullopt;
    });
    EXPECT_EQ(badVariable.error.rfind("TALVEN_COM3: ", 0), 0u) << badVariable.error;
}

std::optional<std::string> deviceVariables(const char* name) {
    const std::string_view n = name;
    // Only the first colon separates the kind from the device, so the device is "test:0" with its
    // own colon kept.
    if (n == "TALVEN_SCANNER") return "sane:test:0";
    if (n == "TALVEN_CAPCARD") return "/tmp/card.png,LPT2";
    return std::nullopt;
}

TEST(HostOptions, ScannerAndCapCardComeFromOptionsOrTheEnvironment) {
    using Kind = app::ScannerChoice::Kind;
    // With neither option nor variable, the scanner is the test sheet and there is no capture
    // card.
    const app::ParseResult plain = app::parseHostOptions({"Q"}, outsideTnems);
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.options.scanner.kind, Kind::TestSheet);
    EXPECT_FALSE(plain.options.capCard);

    const app::ParseResult env = app::parseHostOptions({"Q"}, deviceVariables);
    ASSERT_EQ(env.error, "");
    EXPECT_EQ(env.options.scanner.kind, Kind::Sane);
    EXPECT_EQ(env.options.scanner.saneDevice, "test:0");
    ASSERT_TRUE(env.options.capCard);
    EXPECT_EQ(env.options.capCard->file, "/tmp/card.png");
    // LPT2 as a zero-based index.
    EXPECT_EQ(env.options.capCard->port, 1);

    struct Case {
        const char* value;
        Kind kind;
        const char* file;
        int dpi;
    };
    // A number after "@" is the resolution and is cut from the file name: "scans/page.png@600"
    // gives "scans/page.png" at 600. Without it the resolution is 300. The variables are set in
    // each case, so the options must win every time.
    for (const Case& c : {Case{"sane", Kind::Sane, "", 300}, Case{"none", Kind::None, "", 300},
                          Case{"paper.pbm", Kind::File, "paper.pbm", 300},
                          Case{"scans/page.png@600", Kind::File, "scans/page.png", 600}}) {
        const app::ParseResult r = app::parseHostOptions(
            {"--scanner", c.value, "--capcard", "out.pbm", "Q"}, deviceVariables);
        ASSERT_EQ(r.error, "") << c.value;
        EXPECT_EQ(r.options.scanner.kind, c.kind) << c.value;
        EXPECT_EQ(r.options.scanner.file, c.file) << c.value;
        EXPECT_EQ(r.options.scanner.dpi, c.dpi) << c.value;
        // "out.pbm" names no port and gets index 0; had the variable's LPT2 been kept, this would
        // be 1.
        EXPECT_EQ(r.options.capCard->port, 0) << "the option replaces the variable";
    }
    // The first entry spells out its type because the element type of the braced list can't be
    // deduced from the bare inner braces. The cases are a zero, a non-numeric and an empty scanner
    // value, then a card with no file, a printer past LPT3 and a serial port.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--scanner", "page.pbm@0"},
                                                {"--scanner", "page.pbm@x"},
                                                {"--scanner", ""},
                                                {"--capcard", ""},
                                                {"--capcard", "out.pbm,LPT4"},
                                                {"--capcard", "out.pbm,COM1"}}) {
        const app::ParseResult r = app::parseHostOptions(bad, outsideTnems);
        EXPECT_NE(r.error.find(bad[0]), std::string::npos) << bad[1] << ": " << r.error;
    }
}

}  // namespace
}  // namespace talven
