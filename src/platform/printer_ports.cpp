#include "platform/printer_ports.h"

#include <string>

namespace talven::platform {

std::uint8_t printerStatus(StreamFault fault) {
    switch (fault) {
        case StreamFault::None:
            return printer_status::kReady;
        case StreamFault::OutOfPaper:
            return printer_status::kPaperOut;
        case StreamFault::TimedOut:
            return printer_status::kBusy;
        case StreamFault::Unavailable:
        case StreamFault::Failed:
            break;
    }
    return printer_status::kSwitchedOff;
}

PrinterPorts::PrinterPorts(const PortConfig& config) {
    for (std::size_t i = 0; i < ports_.size(); ++i) {
        if (const std::optional<PortTarget>& target = config.lpt[i]) {
            ports_[i].stream = std::make_unique<PortStream>(*target, "LPT" + std::to_string(i + 1),
                                                            kTimeout, false, config.report);
        }
    }
}

PrinterPorts::~PrinterPorts() {
    close();
}

PrinterPorts::Port* PrinterPorts::port(std::uint16_t number) {
    return number < ports_.size() ? &ports_[number] : nullptr;
}

const PrinterPorts::Port* PrinterPorts::port(std::uint16_t number) const {
    return number < ports_.size() ? &ports_[number] : nullptr;
}

std::uint8_t PrinterPorts::printCharacter(std::uint16_t number, std::uint8_t character) {
    Port* p = port(number);
    if (p == nullptr) return printer_status::kSwitchedOff;
    ++p->calls;
    if (!p->stream) return printer_status::kSwitchedOff;
    return printerStatus(p->stream->put(character));
}

std::uint8_t PrinterPorts::initialise(std::uint16_t number) {
    return status(number);
}

std::uint8_t PrinterPorts::status(std::uint16_t number) {
    Port* p = port(number);
    if (p == nullptr || !p->stream) return printer_status::kSwitchedOff;
    return printerStatus(p->stream->knownFault());
}

void PrinterPorts::pause() {
    for (Port& p : ports_) {
        if (p.stream) p.stream->pause();
    }
}

void PrinterPorts::close() {
    for (Port& p : ports_) {
        if (p.stream) p.stream->close();
    }
}

std::uint64_t PrinterPorts::characterCalls(std::uint16_t number) const {
    const Port* p = port(number);
    return p == nullptr ? 0 : p->calls;
}

std::uint64_t PrinterPorts::hostWrites(std::uint16_t number) const {
    const Port* p = port(number);
    return p == nullptr || !p->stream ? 0 : p->stream->hostWrites();
}

}  // namespace talven::platform
