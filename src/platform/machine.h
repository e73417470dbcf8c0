#pragma once
// The virtual PC. One Machine owns every device; the system reaches DOS, the BIOS and the
// drivers only through it. Front-ends feed the keyboard and the mouse, raise Ctrl-Break, show
// `video().render()` and play `speaker().soundingHz()`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/break_signal.h"
#include "platform/cap_card.h"
#include "platform/clock.h"
#include "platform/debugger.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/input_signal.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/printer_ports.h"
#include "platform/scanner_driver.h"
#include "platform/serial_ports.h"
#include "platform/speaker.h"
#include "platform/video_card.h"

namespace talven::platform {

struct MachineConfig {
    DosConfig dos;
    Adapter adapter = Adapter::Vga;
    std::optional<std::uint32_t> emsKB = 4096;  // nothing: no EMS driver installed
    bool emsDirect = true;                      // the built-in driver offers its pages in place
    // The built-in driver's pages are reached in place only (InPlaceEmsDriver): for a host
    // program that runs no DOS program and keeps no page in the frame, such as the converter.
    bool emsInPlaceOnly = false;
    // Under tnems, the address its "interrupt 67h vector" names; the host program finds it (in
    // its environment) and passes it on. When a driver answers there, it and its device hook
    // take the place of the built-in driver, whatever `emsKB` says; otherwise, and by default,
    // the built-in one stays.
    std::optional<std::string> tnemsAddress;
    ClockMode clock = ClockMode::Real;
    // Set: the machine runs cooperatively on the host's own thread (see HostYield).
    HostYield yield;
    bool mouse = true;
    // The host ends of LPT1-3 and COM1-3; an unmapped port is a printer that is switched off.
    PortConfig ports;
    // The scanner driver's back-end; nothing: no driver is loaded (vector 7Fh is 0).
    std::shared_ptr<ScannerBackEnd> scanner;
    // A CAPCard in the machine; nothing: none is installed.
    std::optional<CapCardConfig> capCard;
};

class Machine {
public:
    explicit Machine(MachineConfig config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Dos& dos() { return *dos_; }
    Keyboard& keyboard() { return keyboard_; }
    Mouse& mouse() { return mouse_; }
    VideoCard& video() { return video_; }
    Speaker& speaker() { return speaker_; }
    Clock& clock() { return clock_; }
    BreakSignal& breakSignal() { return break_; }
    InputSignal& input() { return input_; }
    Debugger& debugger() { return debugger_; }
    // Interrupt 17h and interrupt 14h.
    PrinterPorts& printers() { return printers_; }
    SerialPorts& serial() { return serial_; }
    // Software interrupt 7Fh.
    ScannerDriver& scanner() { return scanner_; }
    // The CAPCard behind interrupt 17h function 10h, or nullptr when there is none.
    CapCard* capCard() { return capCard_.get(); }

    // Interrupt 67h: the driver behind it, or nullptr when none is installed.
    EmsDriver* ems() { return ems_.get(); }
    // Replaces the driver (another one, or none); the "EMMXXXX0" device follows.
    void installEms(std::unique_ptr<EmsDriver> driver);
    // True when the driver is a tnems's, reached through its socket.
    bool emsUnderTnems() const { return tnemsHook_ != nullptr; }

    // I/O ports: the speaker and timer, the interrupt controller and the display adapter.
    void out(std::uint16_t port, std::uint8_t value);
    void outWord(std::uint16_t port, std::uint16_t value);
    std::uint8_t in(std::uint16_t port);
    // End-of-interrupt commands written to port 20h.
    std::uint32_t endOfInterrupts() const { return endOfInterrupts_; }

    // Waits for a key or mouse event that arrived after generation `seen`. With a timeout the
    // wait ends after that long (at once, moving time on, with the virtual clock); without one
    // it is an idle wait. Checks Ctrl-Break before and after.
    bool waitForInput(std::uint64_t seen, std::optional<std::chrono::microseconds> timeout);

    // True when the system runs on the caller's thread and yields to the host while it waits.
    bool cooperative() const { return input_.cooperative(); }

    // Front-end side: Ctrl-Break was pressed.
    void pressCtrlBreak();

    // Trace channel for tests: every text the system draws on the screen, at its pel position.
    using ScreenTextTrace = std::function<void(int x, int y, std::span<const std::uint8_t> text)>;
    void setScreenTextTrace(ScreenTextTrace trace) { screenTextTrace_ = std::move(trace); }
    void traceScreenText(int x, int y, std::span<const std::uint8_t> text) {
        if (screenTextTrace_) screenTextTrace_(x, y, text);
    }

private:
    BreakSignal break_;
    InputSignal input_;
    Clock clock_;
    std::unique_ptr<Dos> dos_;
    Keyboard keyboard_;
    Mouse mouse_;
    VideoCard video_;
    Speaker speaker_;
    Debugger debugger_;
    PrinterPorts printers_;
    SerialPorts serial_;
    ScannerDriver scanner_;
    std::unique_ptr<CapCard> capCard_;
    std::unique_ptr<EmsDriver> ems_;
    DosCallHook* tnemsHook_ = nullptr;  // owned by the driver in ems_
    std::uint32_t endOfInterrupts_ = 0;
    ScreenTextTrace screenTextTrace_;
};

}  // namespace talven::platform
