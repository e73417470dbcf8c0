/*
 * Routes each byte of a print job to the print file, a parallel port or a serial port, after
 * looking for Esc on the keyboard. A failure on any route ends in abandonJob, which does not
 * return, so callers have no result to check.
 */
#include "output/send_byte.h"

#include <array>

#include "core/file_access.h"
#include "core/settings.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "platform/scan_codes.h"

namespace talven {

namespace {

// `printerPort` 0-2 are LPT1-3, 3-5 COM1-3.
constexpr std::uint16_t kFirstSerialPort = 3;
constexpr int kAbortBlops = 5;

[[noreturn]] void abandonJob(System& system) {
    // Set before endCommand, as nothing after that call runs.
    system.print.aborted = true;
    for (int i = 0; i < kAbortBlops; ++i) blop(system);
    endCommand();
}

// Reads every key that is waiting; true when one of them was Esc.
bool escPressed(System& system) {
    platform::Keyboard& keyboard = system.machine.keyboard();
    bool esc = false;
    // Keys other than Esc are discarded, so one typed ahead cannot hide an Esc behind it.
    while (keyboard.peekKey()) {
        const std::uint16_t code = keyboard.readKey();
        if ((code >> 8) == platform::scancode::kEsc) esc = true;
    }
    return esc;
}

bool sendToPrinter(System& system, std::uint16_t port, std::uint8_t byte) {
    platform::PrinterPorts& printers = system.machine.printers();
    for (int attempt = 0; attempt < kPrinterAttempts; ++attempt) {
        // Status 0x90 masked with 0x25 gives 0 and ends the tries; 0x30 leaves 0x20, so the byte
        // is tried again.
        if ((printers.printCharacter(port, byte) & kPrinterFailMask) == 0) return true;
    }
    return false;
}

}  // namespace

void sendByte(System& system, std::uint8_t byte) {
    PrintState& job = system.print;
    // Cleared for every byte, so a flag left by an earlier job does not stop this one.
    job.aborted = false;
    if (escPressed(system)) job.aborted = true;
    if (job.aborted) abandonJob(system);

    if (job.toFile) {
        const std::array<std::uint8_t, 1> one{byte};
        if (!writeBlock(system, one)) abandonJob(system);
        return;
    }
    const std::uint16_t port = system.settings.wordAt(Settings::kPrinterPort);
    if (port < kFirstSerialPort) {
        if (!sendToPrinter(system, port, byte)) abandonJob(system);
        return;
    }
    // The serial service counts from 0: setting 3 becomes port 0, setting 4 port 1.
    const std::uint8_t line = system.machine.serial().sendCharacter(
        static_cast<std::uint16_t>(port - kFirstSerialPort), byte);
    if ((line & kSerialTimeOut) != 0) abandonJob(system);
}

void SendByteSink::send(std::uint8_t byte) {
    sendByte(system_, byte);
}

}  // namespace talven
