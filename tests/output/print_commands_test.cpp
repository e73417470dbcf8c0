// The carriage commands and COM INIT on real targets (a file, a command, a pseudo-terminal as a
// serial printer), Esc during a long run of them, and a printer command that ends early.

#include "output/print_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "core/settings.h"
#include "core/unwinds.h"
#include "output/send_byte.h"
#include "support/host_directory.h"
#include "support/pseudo_terminal.h"
#include "support/test_system.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using platform::PortConfig;
using platform::PortTarget;
using Kind = PortTarget::Kind;

constexpr char kFiveBlops[] = "blop blop blop blop blop";
constexpr std::uint16_t kEscKey = 0x011B;

// A file that cannot be opened reads as an empty string, so awaitFile can poll a path that the
// printer command has not created yet.
std::string readHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits (bounded) until a file holds at least `size` bytes.
std::string awaitFile(const std::filesystem::path& path, std::size_t size) {
    // On timeout the contents so far are returned, so a short job fails the caller's comparison
    // instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string contents = readHost(path);
    while (contents.size() < size && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        contents = readHost(path);
    }
    return contents;
}

// Taking the events removes them, so a second call reports only the tones made since the first.
std::string tones(test::TestSystem& t) {
    return test::toneSequence(t.machine().speaker().takeEvents());
}

PortConfig quiet(PortConfig config) {
    config.report = [](std::string_view) {};
    return config;
}

// PAGE, LINEF and SPACE, each a command of its own followed by the menu's wait for a key.
void pageLineFeedSpace(test::TestSystem& t) {
    // The pause after each command makes the port write what it holds; without it the bytes could
    // stay buffered while the test waits for them.
    for (void (*command)(System&) : {printPageCommand, printLineFeedCommand, printSpaceCommand}) {
        command(t.system());
        t.machine().input().pause();
    }
}

TEST(PrintCommands, PageLineFeedAndSpaceSendTheirBytesToEveryKindOfTarget) {
    test::HostDirectory dir;
    const std::filesystem::path file = dir.path() / "lpt.prn";
    const std::filesystem::path piped = dir.path() / "piped.prn";
    test::PseudoTerminal pty;

    struct Case {
        const char* name;
        // 0 to 2 select lpt[port] and 3 to 5 select com[port − 3], so 4 reaches com[1].
        std::uint16_t port;
        PortConfig ports;
        std::function<std::string()> received;
    };
    PortConfig toFile;
    toFile.lpt[0] = PortTarget{Kind::Path, file.string()};
    PortConfig toCommand;
    toCommand.lpt[2] = PortTarget{Kind::Command, "cat >> '" + piped.string() + "'"};
    PortConfig toSerial;
    toSerial.com[1] = PortTarget{Kind::Path, pty.slaveName()};
    const Case cases[] = {
        {"LPT1 file", 0, toFile, [&] { return awaitFile(file, 4); }},
        {"LPT3 command", 2, toCommand, [&] { return awaitFile(piped, 4); }},
        {"COM2 pseudo-terminal", 4, toSerial, [&] { return pty.receive(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh system for each case keeps the tones and the open port of one target out of the
        // next.
        test::TestSystem t({}, quiet(c.ports));
        t.system().settings.setWordAt(Settings::kPrinterPort, c.port);
        pageLineFeedSpace(t);
        // Four bytes in all: FF from PAGE, CR LF from LINEF, one space from SPACE.
        EXPECT_EQ(c.received(), "\f\r\n ");
        EXPECT_EQ(tones(t), "blip blip blip");
    }
}

TEST(PrintCommands, ComInitInitialisesTheSerialPortWithBaudOrFrame) {
    struct Case {
        std::uint16_t port;
        std::uint8_t baud;
        std::uint8_t frame;
        speed_t speed;
    };
    // Baud values use the top three bits and frame values the low five, so OR joins them without
    // loss: 0xA0 with 0x1A gives the parameter byte 0xBA.
    const Case cases[] = {
        {3, 0x80, 0x03, B1200}, {3, 0x80, 0x1A, B1200}, {3, 0x80, 0x02, B1200},
        {4, 0xE0, 0x03, B9600}, {4, 0xE0, 0x1A, B9600}, {5, 0xE0, 0x02, B9600},
        {4, 0xA0, 0x1A, B2400}, {5, 0xC0, 0x03, B4800},
    };
    for (const Case& c : cases) {
        // The sum is distinct for each case here: port 3 with 0x80 and 0x03 traces as 3131.
        SCOPED_TRACE(c.port * 1000 + c.baud + c.frame);
        test::PseudoTerminal pty;
        PortConfig ports;
        const auto com = static_cast<std::uint16_t>(c.port - 3);
        ports.com[com] = PortTarget{Kind::Path, pty.slaveName()};
        test::TestSystem t({}, quiet(ports));
        Settings& s = t.system().settings;
        s.setWordAt(Settings::kPrinterPort, c.port);
        s.setByteAt(Settings::kSerialBaud, c.baud);
        s.setByteAt(Settings::kSerialFrame, c.frame);
        comInitCommand(t.system());
        EXPECT_EQ(tones(t), "blip");
        // The other two ports must have no parameters at all, which catches an INIT sent to the
        // wrong port.
        for (std::uint16_t other = 0; other < 3; ++other) {
            EXPECT_EQ(t.machine().serial().lastParameters(other),
                      other == com ? std::optional<std::uint8_t>(c.baud | c.frame) : std::nullopt);
        }
        // The terminal's own settings are checked too: the speed, one stop bit (CSTOPB clear), and
        // no output processing (OPOST clear), which could otherwise turn LF into CR LF.
        const termios line = pty.line();
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ(line.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
    }
}

TEST(PrintCommands, ComInitOnAParallelPortBlopsAndOnAMissingSerialPortBlopsAfterTheBlip) {
    for (const std::uint16_t lpt : {0, 1, 2}) {
        test::TestSystem t;
        t.system().settings.setWordAt(Settings::kPrinterPort, lpt);
        comInitCommand(t.system());
        EXPECT_EQ(tones(t), "blop");
        for (std::uint16_t com = 0; com < 3; ++com) {
            EXPECT_EQ(t.machine().serial().lastParameters(com), std::nullopt);
        }
    }
    // No serial target is configured here, so the port is accepted with a blip and the failure
    // follows as a blop.
    test::TestSystem t;
    t.system().settings.setWordAt(Settings::kPrinterPort, 3);
    comInitCommand(t.system());
    EXPECT_EQ(tones(t), "blip blop");
}

TEST(PrintCommands, EscDuringALongRunOfPageAndLineFeedStopsWithinOneByte) {
    test::HostDirectory dir;
    const std::filesystem::path file = dir.path() / "long.prn";
    PortConfig ports;
    ports.lpt[0] = PortTarget{Kind::Path, file.string()};
    test::TestSystem t({}, quiet(ports));

    // Counted only after sendByte returns, so the call that throws on Esc adds nothing. Atomic
    // because both threads use it.
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> sentWhenPressed{0};
    std::atomic<bool> pressed{false};
    std::thread user([&] {
        // Presses Esc once the job is well under way (bounded: the job cannot end by itself).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sent.load() < 20000 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        // The push must come before the count is read; the other way round, bytes sent between the
        // two would count as sent after Esc. The one byte allowed is one whose keyboard check came
        // before the push but whose increment came after the read.
        t.machine().keyboard().push(kEscKey);
        // Every byte counted from here on had its keyboard check after the Esc, but one.
        sentWhenPressed = sent.load();
        pressed = true;
    });
    const std::uint8_t job[] = {0x0C, 0x0D, 0x0A};
    bool stopped = false;
    try {
        // The finite bound turns a missed Esc into a failed assertion rather than an endless loop.
        for (std::uint64_t i = 0; i < 100'000'000; ++i) {
            sendByte(t.system(), job[i % 3]);
            ++sent;
        }
    } catch (const EndCommand&) {
        stopped = true;
    }
    // Join before any ASSERT: a failing ASSERT returns from the test, and destroying a joinable
    // std::thread terminates the program.
    user.join();
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(pressed.load());
    EXPECT_LE(sent.load() - sentWhenPressed.load(), 1u);
    EXPECT_EQ(tones(t), kFiveBlops);
    // The port writes its buffered bytes here, so the file is complete before it is read below.
    t.machine().input().pause();
    // Every byte sent reached the printer, none after the stop.
    std::string expected;
    for (std::uint64_t i = 0; i < sent.load(); ++i) expected += static_cast<char>(job[i % 3]);
    EXPECT_EQ(readHost(file), expected);
}

TEST(PrintCommands, APrinterCommandThatEndsEarlyEndsThePageCommandsWithFiveBlops) {
    test::HostDirectory dir;
    const std::filesystem::path file = dir.path() / "head.prn";
    PortConfig ports;
    // head exits after three bytes, so later writes find no reader on the pipe.
    ports.lpt[1] = PortTarget{Kind::Command, "head -c 3 > '" + file.string() + "'"};
    test::TestSystem t({}, quiet(ports));
    t.system().settings.setWordAt(Settings::kPrinterPort, 1);
    // One long job of PAGE commands (no pause in between): more than a pipe holds, so that the
    // write meets the command's end.
    int pages = 0;
    bool stopped = false;
    try {
        // The increment runs only when the command returns, so the PAGE that throws is not
        // counted.
        for (; pages < 1'000'000; ++pages) printPageCommand(t.system());
    } catch (const EndCommand&) {
        stopped = true;
    }
    ASSERT_TRUE(stopped);
    EXPECT_GT(pages, 3);
    const std::string heard = tones(t);
    // Guards the subtraction below, which would wrap for a shorter string. sizeof counts the
    // terminating null: 25 − 1 = 24 characters. Only the tail is compared because the PAGE
    // commands' blips come first.
    ASSERT_GE(heard.size(), sizeof kFiveBlops - 1);
    EXPECT_EQ(heard.substr(heard.size() - (sizeof kFiveBlops - 1)), kFiveBlops);
    // One call for each finished PAGE, plus 128 tries of the byte that failed: 5000 pages would
    // give 5128 calls.
    EXPECT_EQ(t.machine().printers().characterCalls(1), static_cast<std::uint64_t>(pages) + 128);
    EXPECT_EQ(readHost(file), "\f\f\f");
}

}  // namespace
}  // namespace talven
