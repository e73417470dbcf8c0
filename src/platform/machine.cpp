/*
 * Builds the devices of the virtual PC, connects them, and routes port access and waits to them.
 * The constructor gives the host's yield to the clock and the input signal, ties the printer
 * ports, the serial ports and the scanner to the pause hook, and ends by choosing the expanded
 * memory driver. The destructor takes the hooks back before the members they point at are
 * destroyed.
 */
#include "platform/machine.h"

#include <cstdio>

#include "platform/dos.h"

namespace talven::platform {

namespace {
constexpr std::string_view kEmsDeviceName = "EMMXXXX0";
}

Machine::Machine(MachineConfig config)
    : clock_(config.clock, config.yield),
      dos_(std::make_unique<Dos>(std::move(config.dos), break_)),
      keyboard_(break_, input_),
      mouse_(break_, input_, config.mouse),
      video_(config.adapter),
      speaker_(clock_),
      printers_(config.ports),
      serial_(config.ports),
      scanner_(*dos_, break_, std::move(config.scanner)) {
    if (config.capCard) {
        HostReport report = config.ports.report;
        capCard_ = std::make_unique<CapCard>(
            *dos_, std::move(*config.capCard), [report](const std::string& line) {
                if (report) {
                    report(line);
                } else {
                    std::fprintf(stderr, "talven: %s\n", line.c_str());
                }
            });
        printers_.attachCapCard(capCard_.get());
    }
    input_.setYield(config.yield);
    input_.setPauseHook([this] {
        printers_.pause();
        serial_.pause();
        scanner_.pause();
    });
    if (config.tnemsAddress) {
        if (TnemsConnection tnems = connectTnems(*config.tnemsAddress); tnems.driver) {
            // tnems answers the device check through its hook on DOS calls, not as a device.
            tnemsHook_ = tnems.deviceHook;
            dos_->setCallHook(tnemsHook_);
            ems_ = std::move(tnems.driver);
            return;
        }
    }
    if (config.emsKB) {
        installEms(config.emsInPlaceOnly ? makeInPlaceEms(*config.emsKB, 0xE000)
                                         : makeBuiltInEms(*config.emsKB, 0xE000, config.emsDirect));
    }
}

Machine::~Machine() {
    input_.setPauseHook(nullptr);
    printers_.attachCapCard(nullptr);
    printers_.close();
    serial_.close();
    // Members are destroyed in reverse order, so dos_ outlives ems_ and must first let go of a
    // hook that the driver owns.
    dos_->setCallHook(nullptr);
}

void Machine::installEms(std::unique_ptr<EmsDriver> driver) {
    // The old driver may own this hook, so DOS drops it before the assignment below destroys that
    // driver. The device is removed first as well, so a replacement does not add it twice.
    dos_->setCallHook(nullptr);
    tnemsHook_ = nullptr;
    dos_->removeCharacterDevice(kEmsDeviceName);
    ems_ = std::move(driver);
    if (ems_) dos_->addCharacterDevice(std::string(kEmsDeviceName));
}

void Machine::out(std::uint16_t port, std::uint8_t value) {
    if (port == 0x20) {
        if (value == 0x20) ++endOfInterrupts_;
        return;
    }
    if (port == 0x42 || port == 0x43 || port == 0x61) {
        speaker_.out(port, value);
        return;
    }
    if (port >= 0x3B0 && port <= 0x3DF) video_.out(port, value);
}

void Machine::outWord(std::uint16_t port, std::uint16_t value) {
    out(port, static_cast<std::uint8_t>(value & 0xFF));
    // With port 3C4h and value 0F02h, 02h goes to 3C4h first and then 0Fh to 3C5h.
    out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Machine::in(std::uint16_t port) {
    if (port == 0x61) return speaker_.in(port);
    if (port >= 0x3B0 && port <= 0x3DF) return video_.in(port);
    return 0xFF;
}

bool Machine::waitForInput(std::uint64_t seen, std::optional<std::chrono::microseconds> timeout) {
    break_.check();
    bool arrived;
    if (timeout && clock_.mode() == ClockMode::Virtual) {
        // Input that arrives after this look is not reported by this call, but the generation has
        // moved, so the next call with the same `seen` returns true.
        arrived = input_.generation() != seen;
        if (!arrived) input_.pause();
        if (!arrived) clock_.delayMicros(static_cast<std::uint64_t>(timeout->count()));
    } else {
        arrived = input_.waitFor(seen, timeout);
    }
    break_.check();
    return arrived;
}

void Machine::pressCtrlBreak() {
    // Raised before the wake-up, so that the check after the wait finds it.
    break_.raise();
    input_.notify();
}

}  // namespace talven::platform
