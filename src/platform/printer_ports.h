#pragma once
// The parallel printer ports LPT1 to LPT3 and the BIOS printer service (interrupt 17h) over
// them. Each port is mapped to a host target (a file, a device, a command) or to nothing; an
// unmapped port is a printer that is switched off. Every call answers with the printer status
// byte of the BIOS:
//
//   bit 0 time-out, bit 3 I/O error, bit 4 selected, bit 5 out of paper, bit 7 not busy.
//
// A byte the host took (into the port's buffer) gives 90h, not busy and selected. A printer
// that is off (an unmapped port, a target that cannot be opened, a command that has ended, a
// device whose write failed) gives 09h, time-out and I/O error; one out of paper (no space left
// on the host) 29h; one that stays busy for the whole time-out 11h.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/port_stream.h"
#include "platform/regs.h"

namespace talven::platform {
class CapCard;
}

namespace talven::platform {

namespace printer_status {
inline constexpr std::uint8_t kTimeOut = 0x01;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kNotBusy = 0x80;

inline constexpr std::uint8_t kReady = kNotBusy | kSelected;
inline constexpr std::uint8_t kSwitchedOff = kTimeOut | kIoError;
inline constexpr std::uint8_t kPaperOut = kTimeOut | kIoError | kOutOfPaper;
inline constexpr std::uint8_t kBusy = kTimeOut | kSelected;
}  // namespace printer_status

// The ports' host side, one entry per port (nothing: not mapped).
struct PortConfig {
    static constexpr std::size_t kPorts = 3;
    std::array<std::optional<PortTarget>, kPorts> lpt;
    std::array<std::optional<PortTarget>, kPorts> com;  // devices only
    // Where faults found outside a call are told (the end of the program, a pause); nothing:
    // the host's standard error.
    HostReport report;
};

class PrinterPorts {
public:
    // How long one call waits for a printer that takes nothing. The system tries each byte 128
    // times, so a printer that stays busy is given up after half a minute.
    static constexpr std::chrono::milliseconds kTimeout{250};

    explicit PrinterPorts(const PortConfig& config);
    ~PrinterPorts();
    PrinterPorts(const PrinterPorts&) = delete;
    PrinterPorts& operator=(const PrinterPorts&) = delete;

    // Interrupt 17h function 0: print the character on printer `port` (0 = LPT1); the status.
    std::uint8_t printCharacter(std::uint16_t port, std::uint8_t character);
    // Function 1: initialise the printer; the status.
    std::uint8_t initialise(std::uint16_t port);
    // Function 2: the status.
    std::uint8_t status(std::uint16_t port);
    // Function 10h with AL 2Fh and DX FFFFh: the CAPCard's service, with the raster line
    // block the call points at. Without a card, or with other registers, nothing happens.
    void capCardService(const Regs& regs, std::span<const std::uint16_t, 7> block);

    // A CAPCard on its port: every byte printed there reaches the card as well. On a port that
    // is not mapped the card is the printer, and it takes every byte.
    void attachCapCard(CapCard* card) { card_ = card; }

    // The system waits for input: each port writes what it holds.
    void pause();
    // The end of the program: everything held is written, commands are waited for.
    void close();

    // For tests: function 0 calls made on a port, and the host writes behind them.
    std::uint64_t characterCalls(std::uint16_t port) const;
    std::uint64_t hostWrites(std::uint16_t port) const;

private:
    struct Port {
        std::unique_ptr<PortStream> stream;  // nothing: not mapped
        std::uint64_t calls = 0;
    };
    Port* port(std::uint16_t number);
    const Port* port(std::uint16_t number) const;

    std::array<Port, PortConfig::kPorts> ports_;
    CapCard* card_ = nullptr;
};

// The status byte of a fault.
std::uint8_t printerStatus(StreamFault fault);

}  // namespace talven::platform
