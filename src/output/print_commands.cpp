#include "output/print_commands.h"

#include <cstdint>
#include <string_view>

#include "core/file_access.h"
#include "core/settings.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "draw/range.h"
#include "output/send_byte.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr std::string_view kErrorOpeningText = "ERROR OPENING FILE\r\nPRESS ANY KEY TO CONTINUE";
// Where the file commands show their file errors.
constexpr int kErrorX = 8;
constexpr int kErrorY = 52;

constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kBlank = 0x20;

constexpr std::uint16_t kFirstSerialPort = 3;

}  // namespace

void printRangeCommand(System& system) {
    // Esc at either corner leaves the range that was there; the first corner has been moved by
    // then, and GO would print a range nobody chose.
    const Range before = system.pointer.range;
    if (selectRange(system).index != key::kEnter) system.pointer.range = before;
}

void printPageCommand(System& system) {
    sendByte(system, kFormFeed);
    blip(system);
}

void printLineFeedCommand(System& system) {
    sendByte(system, kCarriageReturn);
    sendByte(system, kLineFeed);
    blip(system);
}

void printSpaceCommand(System& system) {
    sendByte(system, kBlank);
    blip(system);
}

void comInitCommand(System& system) {
    const Settings& s = system.settings;
    const std::uint16_t port = s.wordAt(Settings::kPrinterPort);
    if (port < kFirstSerialPort) {
        blop(system);
        return;
    }
    blip(system);
    const auto parameters = static_cast<std::uint8_t>(s.byteAt(Settings::kSerialBaud) |
                                                      s.byteAt(Settings::kSerialFrame));
    const std::uint16_t status = system.machine.serial().initialise(
        static_cast<std::uint16_t>(port - kFirstSerialPort), parameters);
    // A port that is not there says so with the time-out bit of its line status.
    if (((status >> 8) & kSerialTimeOut) != 0) blop(system);
}

void printToPort(System& system) {
    system.print.toFile = false;
}

bool createPrintFile(System& system) {
    if (createFile(system)) {
        system.print.toFile = true;
        return true;
    }
    blip(system);
    setTextCursor(system, kErrorX, kErrorY, kErrorX);
    showBox(system, kErrorOpeningText);
    readKey(system);
    setTextCursor(system, 0, 0, 0);
    refreshWindow(system);
    return false;
}

void closePrintFile(System& system) {
    system.print.toFile = false;
    closeFile(system);
}

}  // namespace talven
