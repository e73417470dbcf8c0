#pragma once
// The one way a byte of a print job leaves the program: into the print file (PRINT FILE), or
// through the BIOS to the parallel or serial port of the settings. Before every byte the
// keyboard is read empty, so that Esc stops a job within one byte; a job stopped by Esc, by a
// parallel printer that still refuses the byte after 128 tries, or by a serial port that
// times out, ends with five blops and the end of the command (endCommand): nothing after the
// byte is sent.

#include <cstdint>

#include "output/print_sink.h"

namespace talven {

struct System;

// The BIOS printer service is tried this many times for one byte while its status, masked
// with kPrinterFailMask (time-out, bit 2, out of paper), is not 0.
inline constexpr int kPrinterAttempts = 128;
inline constexpr std::uint8_t kPrinterFailMask = 0x25;
// Bit 7 of the serial line status: time-out. The serial port is not tried again.
inline constexpr std::uint8_t kSerialTimeOut = 0x80;

// Sends one byte; returns only when it was sent. A print file that does not take the byte (no
// print file open, or a write that fails once the disk error prompt is answered) stops the job
// like a printer that is switched off.
void sendByte(System& system, std::uint8_t byte);

// The workbench's sink for the strip engine and the drivers: every byte through sendByte.
class SendByteSink final : public PrintSink {
public:
    explicit SendByteSink(System& system) : system_(system) {}
    using PrintSink::send;
    void send(std::uint8_t byte) override;

private:
    System& system_;
};

}  // namespace talven
