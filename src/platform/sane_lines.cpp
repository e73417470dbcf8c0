/*
 * Cuts the bytes of a SANE frame into lines and turns each into packed black and white pels. The
 * constructor checks the frame and works out once which frame columns each delivered pel samples.
 * After that feed collects bytes in raw_, and each time it is full finishLine reads those columns
 * through lightAt, hands the light values to binariseLine and queues the result.
 */
#include "platform/sane_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scan_shaping.h"

namespace talven::platform {

namespace {
constexpr int kMostSamples = 4;
// More than any scanner's line: a frame that claims more is refused before a buffer is sized
// from it.
constexpr int kMostLineBytes = 1 << 22;
constexpr int kMostLinePixels = 1 << 20;
}  // namespace

SaneLineAssembler::SaneLineAssembler(const SaneFrameShape& frame, const ScanParameters& asked)
    : frame_(frame), asked_(asked) {
    const int channels = frame.kind == SaneFrameShape::Kind::Colour ? 3 : 1;
    const bool depthKnown = frame.depth == 1 || frame.depth == 8 || frame.depth == 16;
    // Compared with bytesPerLine below so that lightAt stays inside raw_: 1700 one-bit pixels need
    // (1700 + 7) / 8 = 213 bytes.
    const long long needed =
        (static_cast<long long>(frame.pixelsPerLine) * channels * frame.depth + 7) / 8;
    usable_ = depthKnown && !(frame.depth == 1 && channels == 3) && frame.bytesPerLine > 0 &&
              frame.bytesPerLine <= kMostLineBytes && frame.pixelsPerLine > 0 &&
              frame.pixelsPerLine <= kMostLinePixels && needed <= frame.bytesPerLine &&
              frame.deviceDpi > 0;
    if (!usable_) return;
    raw_.resize(static_cast<std::size_t>(frame.bytesPerLine));
    // Frame pixels under one delivered pel: the reduction, at the device's resolution.
    const double perPel =
        static_cast<double>(asked.reduction()) * frame.deviceDpi / std::max(asked.dpi(), 1);
    // With reduction 1, a 600 dpi device and 200 dpi asked, perPel is 3 and pel 0 samples columns
    // 0, 1 and 2. At perPel 6 the limit of 4 gives columns 0, 2, 3 and 5. The 1e-9 keeps a
    // rounding error just above a whole number from adding a sample.
    samplesPerPel_ = std::clamp(static_cast<int>(std::ceil(perPel - 1e-9)), 1, kMostSamples);
    const std::size_t width = asked.widthPels;
    // The line reaches as far as its frame does: the first pel with a sample past the frame's
    // last pixel, and every one after it, is not delivered.
    for (std::size_t i = 0; i < width; ++i) {
        bool inside = true;
        std::vector<int> columns;
        for (int j = 0; j < samplesPerPel_ && inside; ++j) {
            const double x =
                std::floor((static_cast<double>(i) + (j + 0.5) / samplesPerPel_) * perPel);
            if (x >= frame.pixelsPerLine) {
                inside = false;
            } else {
                columns.push_back(static_cast<int>(x));
            }
        }
        if (!inside) break;
        // Only whole groups are added, so the size is a multiple of samplesPerPel_, which the
        // division in finishLine relies on.
        sampleColumns_.insert(sampleColumns_.end(), columns.begin(), columns.end());
    }
    samples_.resize(sampleColumns_.size());
}

int SaneLineAssembler::lightAt(int pixel) const {
    const auto p = static_cast<std::size_t>(pixel);
    if (frame_.kind == SaneFrameShape::Kind::Grey) {
        switch (frame_.depth) {
            case 1:
                // The leftmost pixel is the high bit: pixel 10 is bit 5 of byte 1.
                return ((raw_[p / 8] >> (7 - p % 8)) & 1) != 0 ? 0 : 255;
            case 8:
                return raw_[p];
            default: {
                std::uint16_t v = 0;
                std::memcpy(&v, raw_.data() + 2 * p, 2);  // SANE's 16-bit samples: host order
                return v >> 8;
            }
        }
    }
    int rgb[3] = {0, 0, 0};
    for (std::size_t c = 0; c < 3; ++c) {
        if (frame_.depth == 8) {
            rgb[c] = raw_[3 * p + c];
        } else {
            std::uint16_t v = 0;
            std::memcpy(&v, raw_.data() + 2 * (3 * p + c), 2);
            rgb[c] = v >> 8;
        }
    }
    // The weights add up to 1000, so white stays 255; pure red gives 76.
    return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000;
}

void SaneLineAssembler::finishLine(std::deque<DeliveredLine>& out) {
    for (std::size_t s = 0; s < sampleColumns_.size(); ++s) {
        samples_[s] = static_cast<std::uint8_t>(lightAt(sampleColumns_[s]));
    }
    const std::size_t pels = sampleColumns_.size() / static_cast<std::size_t>(samplesPerPel_);
    DeliveredLine line;
    line.bytes.resize((pels + 7) / 8);
    binariseLine(asked_, samples_, samplesPerPel_, linesDone_, line.bytes);
    out.push_back(std::move(line));
    ++linesDone_;
    rawFill_ = 0;
}

void SaneLineAssembler::feed(std::span<const std::uint8_t> bytes, std::deque<DeliveredLine>& out) {
    // raw_ is empty for an unusable frame, so the loop below would use up no bytes and could run
    // forever.
    if (!usable_) return;
    while (!bytes.empty() && !complete()) {
        // With 100-byte lines and 60 bytes held, a piece of 150 completes one line with 40, makes
        // another of 100 and leaves 10 for the next call.
        const std::size_t n = std::min(bytes.size(), raw_.size() - rawFill_);
        std::memcpy(raw_.data() + rawFill_, bytes.data(), n);
        rawFill_ += n;
        bytes = bytes.subspan(n);
        if (rawFill_ == raw_.size()) finishLine(out);
    }
}

}  // namespace talven::platform
