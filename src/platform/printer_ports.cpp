/*
 * Carries characters from the BIOS printer service to the mapped host streams, to an attached
 * CAPCard or to both, and answers with a status byte. The constructor makes a stream for each
 * mapped port; an entry without one counts as switched off unless the card sits there. A character
 * goes to the card first and then to the stream, whose fault printerStatus translates. The
 * system's waits and the end of the program are passed on to the streams.
 */
#include "platform/printer_ports.h"

#include <string>

#include "platform/cap_card.h"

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
    // Unavailable and Failed end here, as would a value outside the enumeration: 01h | 08h = 09h.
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
    // The number is unsigned, so one comparison is enough: 0 to 2 name a port, 3 or FFFFh gives
    // null.
    return number < ports_.size() ? &ports_[number] : nullptr;
}

const PrinterPorts::Port* PrinterPorts::port(std::uint16_t number) const {
    return number < ports_.size() ? &ports_[number] : nullptr;
}

std::uint8_t PrinterPorts::printCharacter(std::uint16_t number, std::uint8_t character) {
    Port* p = port(number);
    if (p == nullptr) return printer_status::kSwitchedOff;
    // Counted before the mapping is looked at, so calls on a switched-off port count too.
    ++p->calls;
    if (card_ != nullptr && card_->port() == number) {
        // A byte the card refuses is not passed to the stream, so a retry does not put it on the
        // host twice.
        if (!card_->printerByte(character)) return printer_status::kSwitchedOff;
        if (!p->stream) return printer_status::kReady;
    }
    if (!p->stream) return printer_status::kSwitchedOff;
    return printerStatus(p->stream->put(character));
}

void PrinterPorts::capCardService(const Regs& regs, std::span<const std::uint16_t, 7> block) {
    constexpr std::uint8_t kCardFunction = 0x10;
    constexpr std::uint8_t kCardSubfunction = 0x2F;
    constexpr std::uint16_t kCardPrinter = 0xFFFF;
    if (card_ == nullptr || regs.ah() != kCardFunction || regs.al() != kCardSubfunction ||
        regs.dx != kCardPrinter) {
        return;
    }
    card_->placeLines(block);
}

std::uint8_t PrinterPorts::initialise(std::uint16_t number) {
    // Initialising has no effect of its own here; it answers as function 2 does.
    return status(number);
}

std::uint8_t PrinterPorts::status(std::uint16_t number) {
    Port* p = port(number);
    if (p != nullptr && !p->stream && card_ != nullptr && card_->port() == number)
        return printer_status::kReady;
    if (p == nullptr || !p->stream) return printer_status::kSwitchedOff;
    return printerStatus(p->stream->probe());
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
