/*
 * Serves a program's scanner calls: the function number in AH picks a back-end operation, and the
 * outcome goes back in AL or AX. Lines can be read or skipped only after parameters have been
 * accepted, and a reset withdraws them. A line passes through a buffer of the driver's own before
 * it reaches the program's memory.
 */
#include "platform/scanner_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos.h"

namespace talven::platform {

namespace {

// Where the driver "resides": any segment but 0 tells the system it is loaded.
constexpr std::uint16_t kDriverSegment = 0x0C80;

std::uint16_t resultWord(std::int16_t result) {
    return static_cast<std::uint16_t>(result);
}

// Functions 0, 0Ah and 1 report in AL only.
void setResultByte(Regs& regs, std::int16_t result) {
    // Every failure becomes FFh, so the kind of error is lost here; masking to 7 bits keeps a
    // success from looking like one.
    regs.setAl(result < 0 ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(result & 0x7F));
}

}  // namespace

int ScanParameters::dpi() const {
    static constexpr int kDpi[] = {75, 150, 200, 300};
    return kDpi[(mode >> 4) & 3];
}

int ScanParameters::reduction() const {
    // Both 0 and the spare value 3 mean no reduction. Mode 64h, for instance, has 1 here and 2 in
    // the resolution bits: reduction 2 at 200 dpi.
    switch ((mode >> 6) & 3) {
        case 1:
            return 2;
        case 2:
            return 4;
        default:
            return 1;
    }
}

ScanMethod ScanParameters::method() const {
    const int bits = (mode >> 2) & 3;
    return bits == 3 ? ScanMethod::Normal : static_cast<ScanMethod>(bits);
}

ScanDensity ScanParameters::density() const {
    const int bits = mode & 3;
    return bits == 3 ? ScanDensity::Standard : static_cast<ScanDensity>(bits);
}

ScannerDriver::ScannerDriver(Dos& dos, BreakSignal& breakSignal,
                             std::shared_ptr<ScannerBackEnd> backEnd)
    : dos_(dos), break_(breakSignal), backEnd_(std::move(backEnd)) {
    if (backEnd_) backEnd_->setBreakSignal(&break_);
}

std::uint16_t ScannerDriver::vectorSegment() const {
    return backEnd_ ? kDriverSegment : 0;
}

void ScannerDriver::call(Regs& regs, std::uint16_t es, std::uint16_t di) {
    break_.check();
    if (!backEnd_) return;
    switch (regs.ah()) {
        case scanner_function::kReset:
            // Cleared before the back-end answers, so even a failed reset leaves no parameters in
            // force.
            parametersSet_ = false;
            setResultByte(regs, backEnd_->reset());
            break;
        case scanner_function::kVersion:
            setResultByte(regs, backEnd_->version());
            break;
        case scanner_function::kSetParameters: {
            // A wrong device number is turned away before the back-end is asked, and parameters
            // accepted earlier stay in force.
            if (regs.bx != kScannerDevice) {
                setResultByte(regs, scanner_result::kNoBoard);
                break;
            }
            ScanParameters p;
            p.mode = regs.al();
            p.widthPels = regs.cx;
            p.leftPels = regs.dx;
            const std::int16_t result = backEnd_->setParameters(p);
            // A refusal also ends the use of the earlier parameters, although parameters_ still
            // holds them.
            parametersSet_ = result >= 0;
            if (parametersSet_) parameters_ = p;
            setResultByte(regs, result);
            break;
        }
        case scanner_function::kSkipLine:
            if (parametersSet_) {
                backEnd_->skipLine();
                ++linesSkipped_;
            }
            break;
        case scanner_function::kReadLine:
            regs.ax = resultWord(readLine(regs, es, di));
            break;
        default:
            regs.setAl(0xFF);
            break;
    }
    // Checked again because a break may arrive while the back-end is at work.
    break_.check();
}

std::int16_t ScannerDriver::readLine(const Regs& regs, std::uint16_t es, std::uint16_t di) {
    if (regs.bx != kScannerDevice || !parametersSet_) return scanner_result::kNoBoard;
    const std::size_t bytes = parameters_.lineBytes();
    // The buffer must lie in memory the program owns; the line is written there and nowhere
    // else, however much the back-end claims to have delivered.
    const std::uint32_t address = std::uint32_t{es} * 16 + di;
    // The address is normalised to an offset below 16: 1234h:0105h becomes 1244h:0005h. At least
    // one byte is asked for, even for a line of no width.
    std::uint8_t* memory =
        dos_.memory(static_cast<std::uint16_t>(address / 16),
                    static_cast<std::uint32_t>(address % 16 + std::max<std::size_t>(bytes, 1)));
    if (memory == nullptr) return scanner_result::kBadDataLength;
    memory += address % 16;
    // Reading into line_ first leaves the program's buffer untouched when the back-end fails.
    line_.assign(bytes, 0xFF);
    const std::int16_t result = backEnd_->readLine(line_);
    if (result < 0) return result;
    const std::size_t delivered = std::min<std::size_t>(static_cast<std::size_t>(result), bytes);
    std::memcpy(memory, line_.data(), delivered);
    ++linesRead_;
    return static_cast<std::int16_t>(delivered);
}

void ScannerDriver::pause() {
    if (backEnd_) backEnd_->pause();
}

}  // namespace talven::platform
