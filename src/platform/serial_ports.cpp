/*
 * Answers the BIOS serial calls for the mapped COM ports, sending characters through a PortStream
 * and line settings through termios. The constructor gives each configured port a stream and
 * leaves the others null, which the calls report as a time-out. A successful answer carries fixed
 * status bytes; nothing here reads modem lines from the device.
 */
#include "platform/serial_ports.h"

#include <termios.h>

#include <string>

namespace talven::platform {

namespace {

// Carrier detect, data set ready and clear to send: a device that is there and listening.
constexpr std::uint8_t kModemReady = 0xB0;

// Indexed by the top three bits of the initialisation byte, so the index cannot pass the eighth
// entry; the order must stay that of the codes.
constexpr std::array<speed_t, 8> kSpeeds = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
constexpr std::array<tcflag_t, 4> kWordLengths = {CS5, CS6, CS7, CS8};

// The termios line the initialisation byte of function 0 stands for.
bool setLine(int fd, std::uint8_t parameters) {
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return false;
    ::cfmakeraw(&line);
    // The word length is a field rather than a flag, and cfmakeraw has just set it to CS8. Without
    // clearing it first, OR-ing in a shorter length would mix the two values.
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD | kWordLengths[parameters & 0x03];
    if ((parameters & 0x04) != 0) line.c_cflag |= CSTOPB;
    switch ((parameters >> 3) & 0x03) {
        case 1:
            line.c_cflag |= PARENB | PARODD;
            break;
        case 3:
            line.c_cflag |= PARENB;
            break;
        default:
            break;
    }
    // For the byte E3h, E3h >> 5 is 7 and gives B9600, while the low bits give CS8, one stop bit
    // and no parity.
    const speed_t speed = kSpeeds[parameters >> 5];
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

std::uint16_t lineAndModem(std::uint8_t line, std::uint8_t modem) {
    return static_cast<std::uint16_t>((line << 8) | modem);
}

}  // namespace

SerialPorts::SerialPorts(const PortConfig& config) {
    for (std::size_t i = 0; i < ports_.size(); ++i) {
        if (const std::optional<PortTarget>& target = config.com[i]) {
            ports_[i].stream = std::make_unique<PortStream>(*target, "COM" + std::to_string(i + 1),
                                                            kTimeout, true, config.report);
        }
    }
}

SerialPorts::~SerialPorts() {
    close();
}

SerialPorts::Port* SerialPorts::port(std::uint16_t number) {
    return number < ports_.size() ? &ports_[number] : nullptr;
}

std::uint16_t SerialPorts::initialise(std::uint16_t number, std::uint8_t parameters) {
    Port* p = port(number);
    if (p == nullptr || !p->stream) return lineAndModem(line_status::kTimeOut, 0);
    // Draining comes first because TCSANOW changes the line at once, and held characters would
    // otherwise leave at the new speed. If draining fails, the line is left as it was.
    if (p->stream->drain() != StreamFault::None) return lineAndModem(line_status::kTimeOut, 0);
    const int fd = p->stream->descriptor();
    if (fd < 0 || !setLine(fd, parameters)) return lineAndModem(line_status::kTimeOut, 0);
    return lineAndModem(line_status::kTransmitterEmpty, kModemReady);
}

std::uint8_t SerialPorts::sendCharacter(std::uint16_t number, std::uint8_t character) {
    Port* p = port(number);
    if (p == nullptr) return line_status::kTimeOut;
    // Counted before the stream is looked at, so calls on an unmapped port and failed sends count
    // too; only a number out of range does not.
    ++p->calls;
    if (!p->stream || p->stream->put(character) != StreamFault::None) return line_status::kTimeOut;
    return line_status::kTransmitterEmpty;
}

std::uint16_t SerialPorts::status(std::uint16_t number) {
    Port* p = port(number);
    if (p == nullptr || !p->stream || p->stream->knownFault() != StreamFault::None) {
        return lineAndModem(line_status::kTimeOut, 0);
    }
    return lineAndModem(line_status::kTransmitterEmpty, kModemReady);
}

void SerialPorts::pause() {
    for (Port& p : ports_) {
        if (p.stream) p.stream->pause();
    }
}

void SerialPorts::close() {
    for (Port& p : ports_) {
        if (p.stream) p.stream->close();
    }
}

std::uint64_t SerialPorts::characterCalls(std::uint16_t number) const {
    return number < ports_.size() ? ports_[number].calls : 0;
}

}  // namespace talven::platform
