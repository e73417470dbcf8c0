// The serial ports on a pseudo-terminal, the way a serial printer is tested without one: the
// line that function 0 sets (speed, parity, word length, stop bits) as termios reports it, the
// bytes of function 1 as the other end receives them, and the time-out of a line that nobody
// reads.

#include "platform/serial_ports.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "support/pseudo_terminal.h"

namespace talven::platform {
namespace {

using test::PseudoTerminal;

PortConfig com(std::size_t index, const std::string& device) {
    PortConfig config;
    config.com[index] = PortTarget{PortTarget::Kind::Path, device};
    config.report = [](std::string_view) {};
    return config;
}

struct LineCase {
    std::uint8_t parameters;
    speed_t speed;
    tcflag_t size;
    bool parity;
    bool odd;
    bool twoStopBits;
};

// N,8,1, E,7,1 and I,7,1 at 1200 and 9600 baud, as the settings make them, and the other bits
// of the byte.
const LineCase kLines[] = {
    {0x80 | 0x03, B1200, CS8, false, false, false},  // 1200 N,8,1
    {0x80 | 0x1A, B1200, CS7, true, false, false},   // 1200 E,7,1
    {0x80 | 0x02, B1200, CS7, false, false, false},  // 1200 I,7,1
    {0xE0 | 0x03, B9600, CS8, false, false, false},  // 9600 N,8,1
    {0xE0 | 0x1A, B9600, CS7, true, false, false},   // 9600 E,7,1
    {0xE0 | 0x02, B9600, CS7, false, false, false},  // 9600 I,7,1
    {0x40 | 0x0F, B300, CS8, true, true, true},      // 300 O,8,2
    {0x20 | 0x10, B150, CS5, false, false, false},   // 150, parity bits 10: none
    {0xC0 | 0x05, B4800, CS6, false, false, true},   // 4800 N,6,2
    {0x00 | 0x1B, B110, CS8, true, false, false},    // 110 E,8,1
};

TEST(SerialPorts, TheInitialisationByteGivesSpeedParityWordLengthAndStopBits) {
    termios noisy{};
    noisy.c_oflag = OPOST | ONLCR;
    noisy.c_cflag = CRTSCTS | PARODD | CS5;
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(static_cast<int>(c.parameters));
        const termios line = serialLine(noisy, c.parameters);
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ(::cfgetispeed(&line), c.speed);
        EXPECT_EQ(line.c_cflag & CSIZE, c.size);
        EXPECT_EQ((line.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((line.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
        EXPECT_NE(line.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);  // raw: a line feed stays a line feed
    }
}

TEST(SerialPorts, InitialisationSetsTheLineOfTheDevice) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(static_cast<int>(c.parameters));
        PseudoTerminal pty;
        SerialPorts ports(com(1, pty.slaveName()));
        EXPECT_EQ(ports.initialise(1, c.parameters), 0x60B0);
        // What the terminal keeps of it: a pseudo-terminal line is always 8 bits, no parity.
        const termios line = pty.line();
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ(::cfgetispeed(&line), c.speed);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
    }
}

TEST(SerialPorts, ThePrinterReceivesExactlyTheBytesSent) {
    PseudoTerminal pty;
    SerialPorts ports(com(0, pty.slaveName()));
    ASSERT_EQ(ports.initialise(0, 0xE3) >> 8, line_status::kTransmitterEmpty);
    std::string sent;
    for (int i = 0; i < 1500; ++i) sent += static_cast<char>((i * 13 + 7) & 0xFF);
    sent += "\r\n\f";
    for (const char b : sent) {
        ASSERT_EQ(ports.sendCharacter(0, static_cast<std::uint8_t>(b)),
                  line_status::kTransmitterEmpty);
    }
    ports.pause();
    EXPECT_EQ(pty.receive(sent.size()), sent);
    EXPECT_EQ(ports.characterCalls(0), sent.size());
}

TEST(SerialPorts, APortThatIsNotThereOrNotReadTimesOut) {
    SerialPorts none(PortConfig{});
    EXPECT_EQ(none.sendCharacter(0, 'x'), line_status::kTimeOut);
    EXPECT_EQ(none.initialise(2, 0xE3) >> 8, line_status::kTimeOut);
    SerialPorts missing(com(0, "/nonexistent-talven-tty"));
    EXPECT_EQ(missing.sendCharacter(0, 'x'), line_status::kTimeOut);
    EXPECT_EQ(missing.initialise(0, 0xE3) >> 8, line_status::kTimeOut);

    // Nobody reads the other end: once the terminal's buffer is full, a byte times out after
    // the BIOS time-out, and the port does not hang.
    PseudoTerminal pty;
    SerialPorts ports(com(0, pty.slaveName()));
    std::uint8_t last = line_status::kTransmitterEmpty;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < (1 << 22) && last == line_status::kTransmitterEmpty; ++i) {
        last = ports.sendCharacter(0, 'y');
    }
    EXPECT_EQ(last, line_status::kTimeOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, SerialPorts::kTimeout);
}

}  // namespace
}  // namespace talven::platform
