#pragma once
// The resident scanner driver on software interrupt 7Fh, as an IX-12 driver of version 2
// answers it. The driver's register layout is ours: the function number in AH, its byte
// argument in AL, the result in AX (negative: a failure), and for
//
//   function 1 (set the scan parameters): AL the mode byte, CX the line width in pels, DX the
//              left offset in pels, BX the device (3);
//   function 2 (read one line): AL 1, CX and DX 0, BX the device (3), ES:DI the buffer in
//              conventional memory; AX the bytes delivered there, or a negative result;
//   function 3 (skip one line), 0 (reset and presence, AL FFh) and 0Ah (version, AL 0).
//
// What the paper looks like comes from a back-end: SANE, a picture file, or a test device. A
// back-end delivers the lines in the page's sense: a set bit is a white (light) pel of the
// paper, the most significant bit the leftmost pel.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/break_signal.h"
#include "platform/regs.h"

namespace talven::platform {

class Dos;

// The results of function 2 (and the failures of the others).
namespace scanner_result {
inline constexpr std::int16_t kNoBoard = -1;
inline constexpr std::int16_t kTimeOut = -2;
inline constexpr std::int16_t kEndOfPaper = -3;
inline constexpr std::int16_t kOverheat = -4;
inline constexpr std::int16_t kPaperTooLong = -5;
inline constexpr std::int16_t kBadDataLength = -6;
}  // namespace scanner_result

namespace scanner_function {
inline constexpr std::uint8_t kReset = 0x00;
inline constexpr std::uint8_t kSetParameters = 0x01;
inline constexpr std::uint8_t kReadLine = 0x02;
inline constexpr std::uint8_t kSkipLine = 0x03;
inline constexpr std::uint8_t kVersion = 0x0A;
}  // namespace scanner_function

// The only device the driver serves.
inline constexpr std::uint16_t kScannerDevice = 3;
// The version an IX-12 driver reports.
inline constexpr std::int16_t kScannerDriverVersion = 2;

// The mode byte of function 1: horizontal reduction (bits 6-7), resolution (bits 4-5), the
// way grey becomes black and white (bits 2-3) and the density (bits 0-1).
enum class ScanMethod : std::uint8_t { Normal = 0, Or = 1, Dither = 2 };
enum class ScanDensity : std::uint8_t { Standard = 0, Dark = 1, Light = 2 };

struct ScanParameters {
    std::uint8_t mode = 0;
    std::uint16_t widthPels = 0;  // of each delivered line, after the reduction
    std::uint16_t leftPels = 0;   // from the paper's left edge, at the scan resolution

    int dpi() const;              // 75, 150, 200 or 300
    int reduction() const;        // 1, 2 or 4 scan pels to one delivered pel
    ScanMethod method() const;    // the value 3 of bits 2-3 is taken as Normal
    ScanDensity density() const;  // the value 3 of bits 0-1 is taken as Standard
    std::size_t lineBytes() const { return (std::size_t{widthPels} + 7) / 8; }
};

class ScannerBackEnd {
public:
    virtual ~ScannerBackEnd() = default;
    // Function 0: reset the scanner; negative when none answers.
    virtual std::int16_t reset() = 0;
    // Function 0Ah: the driver's version.
    virtual std::int16_t version() { return kScannerDriverVersion; }
    // Function 1; negative when the scanner does not answer.
    virtual std::int16_t setParameters(const ScanParameters& parameters) = 0;
    // Function 3: the next line of the paper is passed over.
    virtual void skipLine() = 0;
    // Function 2: the next line into `line` (lineBytes() of the parameters); the bytes
    // delivered (never more than line.size()), or a result of scanner_result.
    virtual std::int16_t readLine(std::span<std::uint8_t> line) = 0;
    // The system waits for the user: a scan that is still running is given up, so that the
    // scanner is free again.
    virtual void pause() {}

    // The machine's Ctrl-Break, for a back-end that waits for its scanner: it checks the
    // signal while it waits, so that Ctrl-Break ends the wait. Set by the driver.
    void setBreakSignal(BreakSignal* signal) { breakSignal_ = signal; }

protected:
    BreakSignal* breakSignal() const { return breakSignal_; }

private:
    BreakSignal* breakSignal_ = nullptr;
};

class ScannerDriver {
public:
    // Without a back-end no driver is loaded: the vector's segment is 0.
    ScannerDriver(Dos& dos, BreakSignal& breakSignal, std::shared_ptr<ScannerBackEnd> backEnd);

    // The segment word of interrupt vector 7Fh.
    std::uint16_t vectorSegment() const;

    // Software interrupt 7Fh, with ES:DI for function 2. A call without a driver changes
    // nothing.
    void call(Regs& regs, std::uint16_t es = 0, std::uint16_t di = 0);

    // The system waits for input (the machine's pause).
    void pause();

    // For tests: the lines read and skipped since the driver was loaded.
    std::uint64_t linesRead() const { return linesRead_; }
    std::uint64_t linesSkipped() const { return linesSkipped_; }

private:
    std::int16_t readLine(const Regs& regs, std::uint16_t es, std::uint16_t di);

    Dos& dos_;
    BreakSignal& break_;
    std::shared_ptr<ScannerBackEnd> backEnd_;
    ScanParameters parameters_;
    bool parametersSet_ = false;
    std::uint64_t linesRead_ = 0;
    std::uint64_t linesSkipped_ = 0;
    std::vector<std::uint8_t> line_;
};

}  // namespace talven::platform
