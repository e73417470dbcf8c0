// The printer ports on real host targets: a file, a command's standard input, a device whose
// writes fail (/dev/full), a path that cannot be opened, a command that ends early, a command
// that stops reading, and a port mapped to nothing. Each fault shows as the status bits of a
// printer that is off, out of paper or busy.

#include "platform/printer_ports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

using Kind = PortTarget::Kind;
namespace status = printer_status;

PortConfig lpt1(Kind kind, std::string where) {
    PortConfig config;
    config.lpt[0] = PortTarget{kind, std::move(where)};
    config.report = [](std::string_view) {};
    return config;
}

// Distinct values, so that a dropped, doubled or reordered byte shows.
std::string pattern(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((i * 31 + i / 251) & 0xFF);
    return bytes;
}

// Waits (bounded) until a file holds `size` bytes or more.
std::string awaitFile(const std::filesystem::path& path, std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string contents = readHostFile(path);
    while (contents.size() < size && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        contents = readHostFile(path);
    }
    return contents;
}

TEST(PrinterPorts, FileAndCommandTargetsGetExactlyTheBytesInFewHostWrites) {
    struct Case {
        const char* name;
        Kind kind;
        bool command;
    };
    for (const Case& c : {Case{"file", Kind::Path, false}, Case{"command", Kind::Command, true}}) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::filesystem::path out = dir.path() / "out.prn";
        writeHostFile(out, "kept|");
        const std::string where = c.command ? "cat >> '" + out.string() + "'" : out.string();
        const std::string bytes = pattern(3000);
        {
            PrinterPorts ports(lpt1(c.kind, where));
            for (const char b : bytes) {
                ASSERT_EQ(ports.printCharacter(0, static_cast<std::uint8_t>(b)), status::kReady);
            }
            EXPECT_EQ(ports.characterCalls(0), 3000u);
            ports.pause();
            EXPECT_LE(ports.hostWrites(0), 3000u / PortStream::kBufferBytes + 1);
            // A second job after the pause goes to the same place, after the first.
            for (const char b : std::string("\f\r\n"))
                ports.printCharacter(0, static_cast<std::uint8_t>(b));
        }  // the end of the program writes the rest and waits for the command
        EXPECT_EQ(awaitFile(out, 5 + 3003), "kept|" + bytes + "\f\r\n");
    }
}

TEST(PrinterPorts, FaultsBecomeTheStatusOfAPrinterThatIsOffOrOutOfPaper) {
    struct Case {
        const char* name;
        PortConfig config;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"not mapped", PortConfig{}, status::kSwitchedOff},
        {"cannot be opened", lpt1(Kind::Path, "/nonexistent-talven-dir/out.prn"),
         status::kSwitchedOff},
        {"a device whose writes fail", lpt1(Kind::Path, "/dev/full"), status::kPaperOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterPorts ports(c.config);
        // The buffer takes bytes until it has to write them; from then on every call fails.
        std::uint8_t last = status::kReady;
        std::size_t taken = 0;
        for (int i = 0; i < 2000 && last == status::kReady; ++i) {
            last = ports.printCharacter(0, 'x');
            if (last == status::kReady) ++taken;
        }
        EXPECT_EQ(last, c.status);
        EXPECT_NE(last & 0x25, 0);  // what the system tests
        EXPECT_LE(taken, PortStream::kBufferBytes);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ports.printCharacter(0, 'x'), c.status);
        EXPECT_EQ(ports.status(0), c.status);
    }
    PrinterPorts none(PortConfig{});
    EXPECT_EQ(none.printCharacter(7, 'x'), status::kSwitchedOff);  // no such port
}

TEST(PrinterPorts, BytesAPauseCannotWriteAreReportedOnceAndRefuseTheNextCall) {
    std::vector<std::string> reports;
    PortConfig config = lpt1(Kind::Path, "/dev/full");
    config.report = [&](std::string_view line) { reports.emplace_back(line); };
    PrinterPorts ports(config);
    for (const char b : std::string("ten bytes!")) {
        ASSERT_EQ(ports.printCharacter(0, static_cast<std::uint8_t>(b)), status::kReady);
    }
    ports.pause();
    ports.pause();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("LPT1 (/dev/full): 10 bytes wait"), std::string::npos) << reports[0];
    EXPECT_EQ(ports.printCharacter(0, 'x'), status::kPaperOut);  // tried again, refused
    ports.close();
    EXPECT_EQ(reports.size(), 2u);  // and at the end they are still not written
}

TEST(PrinterPorts, ACommandThatEndsEarlyIsAPrinterSwitchedOffUntilTheJobEnds) {
    TempDirectory dir;
    const std::filesystem::path out = dir.path() / "head.prn";
    PrinterPorts ports(lpt1(Kind::Command, "head -c 10 >> '" + out.string() + "'"));
    const std::string bytes = pattern(1 << 20);
    std::size_t sent = 0;
    std::uint8_t last = status::kReady;
    // More than any pipe holds: once head has gone, a write fails with EPIPE, and the program
    // lives on.
    while (sent < bytes.size() && last == status::kReady) {
        last = ports.printCharacter(0, static_cast<std::uint8_t>(bytes[sent]));
        if (last == status::kReady) ++sent;
    }
    EXPECT_EQ(last, status::kSwitchedOff);
    EXPECT_LT(sent, bytes.size());
    EXPECT_EQ(ports.printCharacter(0, 'x'), status::kSwitchedOff);  // still off in this job
    EXPECT_EQ(readHostFile(out), bytes.substr(0, 10));

    // The pause ends the job; the next byte starts the command again.
    ports.pause();
    EXPECT_EQ(ports.printCharacter(0, 'N'), status::kReady);
    ports.pause();
    EXPECT_EQ(awaitFile(out, 11), bytes.substr(0, 10) + "N");
}

TEST(PrinterPorts, ACommandThatStopsReadingTimesOutAsABusyPrinter) {
    PrinterPorts ports(lpt1(Kind::Command, "exec sleep 1"));
    std::uint8_t last = status::kReady;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < (1 << 21) && last == status::kReady; ++i)
        last = ports.printCharacter(0, 'b');
    EXPECT_EQ(last, status::kBusy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, PrinterPorts::kTimeout);
}

}  // namespace
}  // namespace talven::platform::testing
