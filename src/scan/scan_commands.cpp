// SCAN and its items. The scanner is reached only through the driver's functions on interrupt
// 7Fh; its lines go into the page through placeBytes like a decoder's rows, so a scan lands in
// the scan range with the rest of each line (the full line of the resolution) cut off.

#include "scan/scan_commands.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "core/progress_mark.h"
#include "core/settings.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "draw/pointer.h"
#include "draw/range.h"
#include "platform/scan_codes.h"
#include "platform/scanner_driver.h"
#include "scan/scan_geometry.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr char kLocatePrompt[] =
    "Move the pointer to the start location \n    (Alt-C to clear, Alt-I for Index)";

constexpr char kNoDriverText[] = " No device driver could be found \n   PRESS ANY KEY TO CONTINUE";
constexpr char kNotRespondingText[] =
    "The Scanner is not responding  \n    PRESS ANY KEY TO CONTINUE";
constexpr char kWrongVersionText[] =
    "  Wrong version Driver for IX-12.\n  You must use the IXHND2 driver.\n"
    "  PRESS ANY KEY TO CONTINUE";
constexpr char kPrepareText[] = "Prepare the paper and the scanner\n    PRESS ANY KEY TO CONTINUE";

// The error panels of function 2: eight blanks, the 26-character text, and the key line.
constexpr char kNoBoardText[] = "         No Board error on scan   \n  PRESS ANY KEY TO CONTINUE";
constexpr char kTimeOutText[] = "         Time out on scanner      \n  PRESS ANY KEY TO CONTINUE";
constexpr char kOverheatText[] = "         Overheat error on scan   \n  PRESS ANY KEY TO CONTINUE";
constexpr char kPaperLengthText[] =
    "         Excessive paper length   \n  PRESS ANY KEY TO CONTINUE";
constexpr char kDataLengthText[] =
    "         Bad data length error    \n  PRESS ANY KEY TO CONTINUE";
constexpr std::size_t kErrorLine = 8 + 26;
static_assert(std::string_view(kNoBoardText).find('\n') == kErrorLine);
static_assert(std::string_view(kTimeOutText).find('\n') == kErrorLine);
static_assert(std::string_view(kOverheatText).find('\n') == kErrorLine);
static_assert(std::string_view(kPaperLengthText).find('\n') == kErrorLine);
static_assert(std::string_view(kDataLengthText).find('\n') == kErrorLine);

// The scan defaults' panel: the first line, the title after "changed to:", the value on the
// line below, then the key line.
constexpr char kDefaultHead[] = "The default Scanner Data has been\nchanged to:";
constexpr char kDefaultTail[] = "\n    PRESS ANY KEY TO CONTINUE";

constexpr char kReductionTitle[] = " Horizontal Reduction Setting";
constexpr char kResolutionTitle[] = "  RESOLUTION";
constexpr char kModeTitle[] = " SCAN MODE";
constexpr char kDensityTitle[] = "  DENSITY CONTROL";

// The bits a scan default is stored as and the words shown for them. Each table below keeps to its
// own pair of bits (C0h, 30h, 0Ch, 03h), so the four defaults can be ORed together without one
// changing another.
struct DefaultValue {
    std::uint8_t value;
    std::string_view text;
};
constexpr std::array kReductionValues{DefaultValue{0x00, "None"}, DefaultValue{0x40, "One Half"},
                                      DefaultValue{0x80, "One Quarter"}};
constexpr std::array kResolutionValues{DefaultValue{0x00, "75 DPI"}, DefaultValue{0x10, "150 DPI"},
                                       DefaultValue{0x20, "200 DPI"},
                                       DefaultValue{0x30, "300 DPI"}};
constexpr std::array kModeValues{DefaultValue{0x00, "2-value normal"},
                                 DefaultValue{0x04, "2-value or"}, DefaultValue{0x08, "Dither"}};
constexpr std::array kDensityValues{DefaultValue{0x00, "standard"}, DefaultValue{0x01, "Dark"},
                                    DefaultValue{0x02, "Light"}};

constexpr std::uint8_t kNegative = 0xFF;  // XORed into every byte of a negative scan
constexpr std::uint8_t kWhiteByte = 0xFF;

// Finds the words for the panel by looking the value up in its table: 0x40 in the reduction table
// gives One Half. A value missing from the table leaves the text empty, so its line in the panel
// is blank.
template <std::size_t N>
[[noreturn]] void defaultChanged(System& system, std::string_view title,
                                 const std::array<DefaultValue, N>& values, std::uint8_t value) {
    std::string_view text;
    for (const DefaultValue& v : values) {
        if (v.value == value) text = v.text;
    }
    std::string panel(kDefaultHead);
    panel.append(title).append("\n").append(text).append(kDefaultTail);
    scanPanel(system, panel);
}

// Reads the result word as two's complement, so 8000h and above come out negative: FFFEh becomes
// -2, while 00D4h stays 212, a count of bytes.
std::int16_t signedResult(std::uint16_t word) {
    return static_cast<std::int16_t>(word);
}

// Bit 7 of AL marks a failed call: 80h to FFh are failures, 00h to 7Fh are not.
bool lowByteNegative(const platform::Regs& regs) {
    return (regs.al() & 0x80) != 0;
}

// For driver functions that need only AH and AL. The registers come back as the driver left them,
// so the caller can test AL.
platform::Regs driverCall(System& system, std::uint8_t function, std::uint8_t low) {
    platform::Regs regs;
    regs.setAh(function);
    regs.setAl(low);
    system.machine.scanner().call(regs);
    return regs;
}

// Used for negative results only; a code without a case of its own gets the data length panel.
std::string_view readErrorText(std::int16_t result) {
    switch (result) {
        case platform::scanner_result::kNoBoard:
            return kNoBoardText;
        case platform::scanner_result::kTimeOut:
            return kTimeOutText;
        case platform::scanner_result::kOverheat:
            return kOverheatText;
        case platform::scanner_result::kPaperTooLong:
            return kPaperLengthText;
        default:
            return kDataLengthText;
    }
}

// Reads every key that is waiting; true when one of them was Esc.
bool escWaiting(System& system) {
    platform::Keyboard& keyboard = system.machine.keyboard();
    bool esc = false;
    // Empties the queue instead of stopping at Esc, so keys typed during a line do not pile up.
    // readKey runs only once peekKey has seen a key.
    while (keyboard.peekKey()) {
        if ((keyboard.readKey() >> 8) == platform::scancode::kEsc) esc = true;
    }
    return esc;
}

// While the lines are placed the scan itself reads the keyboard after each of them (Esc with
// its three tones, every other key discarded), so the transfer's own poll is set aside.
class TransferPollAside {
public:
    explicit TransferPollAside(System& system)
        : system_(system), saved_(std::exchange(system.codec.poll, nullptr)) {}
    // Runs on unwinding too, which is how scanCommand leaves: scanEnds and scanPanel both finish
    // in endCommand. Without it later transfers would have no poll.
    ~TransferPollAside() { system_.codec.poll = std::move(saved_); }
    TransferPollAside(const TransferPollAside&) = delete;
    TransferPollAside& operator=(const TransferPollAside&) = delete;

private:
    System& system_;
    TransferPoll saved_;
};

// The common end of a scan that did not fail in the driver. The redraw has to precede endCommand,
// which does not return.
[[noreturn]] void scanEnds(System& system) {
    blip(system);
    blip(system);
    refreshWindow(system);
    endCommand();
}

}  // namespace

void scanRangeCommand(System& system) {
    if (selectRange(system).index != key::kEnter) return;
    const Range& r = system.pointer.range;
    ScanState& scan = system.scan;
    // Only byte columns and rows are kept; the bit positions of the corners are dropped, so a scan
    // range lies on whole bytes.
    scan.leftByte = r.startByte;
    scan.topRow = r.startRow;
    scan.rightByte = r.endByte;
    scan.bottomRow = r.endRow;
}

void locateCommand(System& system) {
    refreshWindow(system);
    showPointerPrompt(system, kLocatePrompt);
    const KeyEvent key = pointerLoop(system, PointerMode::Point);
    if (key.index == key::kEnter) {
        const PagePoint at = pointerPagePosition(system);
        // Kept in whole bytes, without the position inside the byte: a locX of 10 starts the scan
        // 80 pels from the paper's edge.
        system.scan.locX = at.byte;
        system.scan.locY = at.row;
    }
    refreshUnderPointer(system);
}

void selectScanReduction(System& system, std::uint8_t reduction) {
    // Stored before the panel, because defaultChanged does not return; the three commands below
    // need the same order.
    system.scan.scanReduction = reduction;
    defaultChanged(system, kReductionTitle, kReductionValues, reduction);
}

void selectScanResolution(System& system, std::uint8_t resolution) {
    system.scan.scanResolution = resolution;
    defaultChanged(system, kResolutionTitle, kResolutionValues, resolution);
}

void selectScanMode(System& system, std::uint8_t mode) {
    system.scan.scanMode = mode;
    defaultChanged(system, kModeTitle, kModeValues, mode);
}

void selectScanDensity(System& system, std::uint8_t density) {
    system.scan.scanDensity = density;
    defaultChanged(system, kDensityTitle, kDensityValues, density);
}

// Each check that fails goes to scanPanel, which does not return, so the later steps can rely on a
// range with a size and a driver that answered. After that one line at a time passes through the
// I/O buffer: the driver fills it, the loop inverts and pads it in place, and placeBytes takes it
// to the page.
void scanCommand(System& system) {
    const ScanGeometry g = prepareScanGeometry(system);
    platform::ScannerDriver& driver = system.machine.scanner();
    // A zero segment is taken as no driver installed, so this test has to come before the first
    // driver call.
    if (driver.vectorSegment() == 0) scanPanel(system, kNoDriverText);

    if (lowByteNegative(driverCall(system, platform::scanner_function::kReset, 0xFF)))
        scanPanel(system, kNotRespondingText);
    if (lowByteNegative(driverCall(system, platform::scanner_function::kVersion, 0)))
        scanPanel(system, kWrongVersionText);

    const ScanState& scan = system.scan;
    platform::Regs set;
    set.setAh(platform::scanner_function::kSetParameters);
    // One Half, 300 DPI, Dither and Dark, for example, give 40h | 30h | 08h | 01h = 79h.
    set.setAl(static_cast<std::uint8_t>(scan.scanReduction | scan.scanResolution | scan.scanMode |
                                        scan.scanDensity));
    set.cx = static_cast<std::uint16_t>(8 * g.lineBytes);
    // A negative locX counts as 0; without the clamp, -1 would reach the driver as FFF8h.
    set.dx = static_cast<std::uint16_t>(8 * std::max<int>(scan.locX, 0));
    set.bx = platform::kScannerDevice;
    driver.call(set);
    if (lowByteNegative(set)) scanPanel(system, kNotRespondingText);

    setTextCursor(system, 64, 32, 64);
    showBox(system, kPrepareText);
    system.text.leftMargin = 0;
    if (readKey(system).index == key::kEsc) {
        refreshWindow(system);
        endCommand();
    }
    refreshWindow(system);

    progressReset(system);
    for (int i = 0; i < scan.locY; ++i)
        driverCall(system, platform::scanner_function::kSkipLine, 0);

    const TransferPollAside aside(system);
    const std::span<std::uint8_t> line = ioBuffer(system).first(g.lineBytes);
    const bool negative = system.settings.byteAt(Settings::kScanNegative) == 1;
    // The limit is at least a full page, even for a short range: 300 rows at 75 dpi still allow
    // 877 lines.
    for (std::uint32_t n = 0; n < g.lines; ++n) {
        platform::Regs read;
        read.setAh(platform::scanner_function::kReadLine);
        read.setAl(1);
        read.bx = platform::kScannerDevice;
        driver.call(read, system.start.ioBufferSegment, 0);
        const std::int16_t result = signedResult(read.ax);
        // Tested before the sign, so that running out of paper ends the scan normally through
        // scanEnds and not with an error panel, whatever the sign of its code.
        if (result == platform::scanner_result::kEndOfPaper) break;
        if (result < 0) scanPanel(system, readErrorText(result));
        // A line shorter than asked for is white where the driver put nothing.
        const std::size_t delivered =
            std::min<std::size_t>(static_cast<std::size_t>(result), line.size());
        if (negative) {
            for (std::size_t i = 0; i < delivered; ++i) line[i] ^= kNegative;
        }
        // Comes after the inversion, which stops at delivered, so the padding stays FFh in a
        // negative scan too. With 79 bytes asked for and 70 delivered, bytes 70 to 78 are filled.
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(delivered), line.end(), kWhiteByte);
        progressTick(system);
        // Only a count is passed, so the line must be finished in the buffer by now. The count is
        // the full line even after a short delivery, matching the codec's fileRowBytes.
        if (!placeBytes(system, line.size())) break;
        // Looked at after the placing, so the line already read is not lost when Esc stops the
        // scan.
        if (escWaiting(system)) {
            blip(system);
            blop(system);
            blip(system);
            break;
        }
    }
    scanEnds(system);
}

}  // namespace talven
