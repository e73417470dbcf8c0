#pragma once
// The lines of a SANE frame as the scanner driver delivers them. SANE hands over a frame in
// pieces of any size (sane_read); the assembler cuts them into the frame's lines, turns each
// into light samples (1-bit grey is 1 for black, as the SANE standard has it; 8- and 16-bit
// grey and colour are light values) and those into the delivered line of black and white pels
// (scan_shaping.h), and stops at the number of lines the frame announced: a device that sends
// more ends there. A frame line narrower than the line asked for gives a short line: the pels
// it does not reach are not delivered.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/scanner_driver.h"

namespace talven::platform {

struct SaneFrameShape {
    enum class Kind : std::uint8_t { Grey, Colour };
    Kind kind = Kind::Grey;
    int depth = 8;  // bits per sample: 1, 8 or 16
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;       // −1: not known before the frame ends
    int deviceDpi = 300;  // the resolution the device scans at
};

struct DeliveredLine {
    std::vector<std::uint8_t> bytes;  // its size is the bytes delivered
};

class SaneLineAssembler {
public:
    SaneLineAssembler(const SaneFrameShape& frame, const ScanParameters& asked);

    // False when the frame cannot be turned into lines (a depth or a layout not handled).
    bool usable() const { return usable_; }

    // Bytes as sane_read gave them; complete lines go to `out`. Bytes after the last line the
    // frame announced are ignored.
    void feed(std::span<const std::uint8_t> bytes, std::deque<DeliveredLine>& out);
    // All announced lines are there.
    bool complete() const { return frame_.lines >= 0 && linesDone_ >= frame_.lines; }
    int linesDone() const { return linesDone_; }

private:
    void finishLine(std::deque<DeliveredLine>& out);
    int lightAt(int pixel) const;

    SaneFrameShape frame_;
    ScanParameters asked_;
    bool usable_ = false;
    std::vector<std::uint8_t> raw_;
    std::size_t rawFill_ = 0;
    int linesDone_ = 0;
    int samplesPerPel_ = 1;
    std::vector<int> sampleColumns_;
    std::vector<std::uint8_t> samples_;
};

}  // namespace talven::platform
