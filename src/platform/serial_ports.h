#pragma once
// The serial ports COM1 to COM3 and the BIOS serial service (interrupt 14h) over termios
// devices: a real port such as /dev/ttyUSB0, or a pseudo-terminal. Function 0 sets the line from
// the initialisation byte for real:
//
//   bits 7-5 speed: 110, 150, 300, 600, 1200, 2400, 4800, 9600 baud;
//   bits 4-3 parity: 00 and 10 none, 01 odd, 11 even; bit 2 stop bits: 0 one, 1 two;
//   bits 1-0 word length: 00 five, 01 six, 10 seven, 11 eight bits.
//
// The line is raw (no output processing) with the modem lines ignored and no flow control.
// Function 1 sends a character and answers with the line status: 60h (transmitter empty) when
// the port took it, 80h (time-out) when the device could not take it within the BIOS time-out
// of one second, or cannot be opened at all (an unmapped port is such a port). Bytes are
// buffered like the printer ports'; function 0 writes what is held before it changes the line.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/port_stream.h"
#include "platform/printer_ports.h"

namespace talven::platform {

namespace line_status {
inline constexpr std::uint8_t kTransmitterEmpty = 0x60;  // holding and shift registers empty
inline constexpr std::uint8_t kTimeOut = 0x80;
}  // namespace line_status

class SerialPorts {
public:
    static constexpr std::chrono::milliseconds kTimeout{1000};

    explicit SerialPorts(const PortConfig& config);
    ~SerialPorts();
    SerialPorts(const SerialPorts&) = delete;
    SerialPorts& operator=(const SerialPorts&) = delete;

    // Interrupt 14h function 0: initialise port `port` (0 = COM1) with the byte; AH the line
    // status, AL the modem status.
    std::uint16_t initialise(std::uint16_t port, std::uint8_t parameters);
    // Function 1: send the character; the line status (bit 7 set: time-out).
    std::uint8_t sendCharacter(std::uint16_t port, std::uint8_t character);
    // Function 3: the line status (AH) and the modem status (AL).
    std::uint16_t status(std::uint16_t port);

    void pause();
    void close();

    // For tests: function 1 calls made on a port.
    std::uint64_t characterCalls(std::uint16_t port) const;

private:
    struct Port {
        std::unique_ptr<PortStream> stream;
        std::uint64_t calls = 0;
    };
    Port* port(std::uint16_t number);

    std::array<Port, PortConfig::kPorts> ports_;
};

}  // namespace talven::platform
