// Redrawing the screen from the page. The page is read through the primary band cursor, one
// page row after another; a run of bytes is never taken past the end of the band it starts in
// (what a wide or reduced window would read beyond it shows as clear pels). Display memory is
// written through the video card, a screen line at a time.

#include "display/refresh.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/system.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr std::uint16_t kBankStride = 8192;
constexpr std::size_t kMaxLineBytes = 160;
constexpr std::size_t kMagnifiedSourceBytes = 20;  // 160 screen bytes, one per page pel
constexpr int kGeniusLowerLines = 496;
constexpr std::uint16_t kGeniusLowerSegment = 0xB800;
constexpr std::uint8_t kAmdekFirstField = 0xC8;
constexpr std::uint8_t kAmdekSecondField = 0xCB;
constexpr int kFileNameX = 80;
constexpr int kFileNameAboveFoot = 12;

// Pels 0, 2, 4 and 6 of a byte (bits 7, 5, 3, 1) as a four-bit value.
constexpr std::array<std::uint8_t, 256> kEvenPels = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        table[v] = static_cast<std::uint8_t>(((v >> 4) & 8) | ((v >> 3) & 4) | ((v >> 2) & 2) |
                                             ((v >> 1) & 1));
    }
    return table;
}();

// A position in the page: the primary cursor's band and a byte offset in it.
class PageRows {
public:
    explicit PageRows(PageStore& page) : page_(page), rowBytes_(page.rowBytes()) {}

    void start(std::int16_t band, std::uint16_t offset) {
        page_.primaryBand = band;
        band_ = page_.mapPrimary();
        offset_ = offset;
    }
    // Up to `count` bytes from the position, within the band.
    std::span<const std::uint8_t> take(std::size_t count) const {
        const std::size_t left = kBandBytes - offset_;
        return {band_ + offset_, std::min(count, left)};
    }
    void nextRow() {
        std::uint32_t offset = offset_ + rowBytes_;
        if (offset >= kBandBytes) {
            offset -= kBandBytes;
            band_ = page_.nextPrimary();
        }
        offset_ = offset;
    }
    void skipRows(int rows) {
        for (int i = 0; i < rows; ++i) nextRow();
    }

private:
    PageStore& page_;
    std::uint16_t rowBytes_;
    std::uint8_t* band_ = nullptr;
    std::uint32_t offset_ = 0;
};

class Refresh {
public:
    explicit Refresh(System& system)
        : system_(system),
          d_(system.display),
          video_(system.machine.video()),
          rows_(system.page),
          lineBytes_(std::min<std::size_t>(d_.lineBytes, kMaxLineBytes)),
          reductionShift_(std::min(d_.reduction / 2, 2)) {}

    void normal() {
        rows_.start(d_.viewBand, d_.viewOffset);
        for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
            for (std::uint16_t b = 0; b < d_.banks; ++b)
                screenLine(d_.screenSegment, lineOffset(b, l));
        }
        if (d_.modeCode == 0x08) {
            // The Genius full page goes on below, in its second area.
            for (int k = 0; k < kGeniusLowerLines; ++k) {
                screenLine(kGeniusLowerSegment, static_cast<std::uint16_t>(k * d_.lineBytes));
            }
        }
    }

    // The AMDEK 1280 × 800 picture: the first field takes the even page rows, the second the
    // odd ones, two rows further for every line.
    void twoFields() {
        for (const std::uint8_t field : {kAmdekFirstField, kAmdekSecondField}) {
            system_.machine.out(0x3DF, field);
            system_.machine.out(0x3DD, 0);
            system_.machine.out(0x3DE, 0);
            rows_.start(d_.viewBand, d_.viewOffset);
            if (field == kAmdekSecondField) rows_.nextRow();
            for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
                writeLine(d_.screenSegment, lineOffset(0, l), rows_.take(lineBytes_));
                rows_.skipRows(2);
            }
        }
    }

    // Eight screen lines and eight screen pels for every page pel.
    void magnified() {
        rows_.start(d_.viewBand, d_.viewOffset);
        std::array<std::uint8_t, kMagnifiedSourceBytes * 8> expanded{};
        int counter = 9;
        for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
            if (counter > 7) {
                counter = 0;
                expanded.fill(0);
                const auto source = rows_.take(kMagnifiedSourceBytes);
                for (std::size_t i = 0; i < source.size() * 8; ++i) {
                    expanded[i] = ((source[i / 8] >> (7 - i % 8)) & 1) != 0 ? 0xFF : 0x00;
                }
                rows_.nextRow();
            }
            for (std::uint16_t b = 0; b < d_.banks; ++b) {
                video_.writeBlock(d_.screenSegment, lineOffset(b, l),
                                  std::span(expanded).first(lineBytes_));
                ++counter;
            }
        }
    }

private:
    std::uint16_t lineOffset(std::uint16_t bank, std::uint16_t line) const {
        return static_cast<std::uint16_t>(bank * kBankStride + line * d_.lineBytes);
    }

    // One screen line from the current page position: one page row, or one row per colour
    // plane; then the rows a reduction leaves out.
    void screenLine(std::uint16_t segment, std::uint16_t offset) {
        platform::Machine& m = system_.machine;
        if (d_.planesInUse > 1) {
            m.outWord(0x3CE, 0xFF08);  // bit mask: every bit from the processor
            for (int p = 0; p < 4; ++p) {
                video_.read(segment, offset);  // loads the latches
                m.outWord(0x3C4, static_cast<std::uint16_t>(((1 << p) << 8) | 0x02));  // map mask
                reducedLine(segment, offset);
                rows_.nextRow();
            }
            m.outWord(0x3C4, 0x0F02);
        } else {
            reducedLine(segment, offset);
            rows_.nextRow();
        }
        rows_.skipRows(reductionShift_ * d_.planesInUse);
    }

    // Reduction keeps the first pel of every pair, once (half) or twice (a quarter).
    void reducedLine(std::uint16_t segment, std::uint16_t offset) {
        if (reductionShift_ == 0) {
            writeLine(segment, offset, rows_.take(lineBytes_));
            return;
        }
        const std::size_t wanted = lineBytes_ << reductionShift_;
        const auto source = rows_.take(wanted);
        std::copy(source.begin(), source.end(), line_.begin());
        std::fill(line_.begin() + static_cast<std::ptrdiff_t>(source.size()),
                  line_.begin() + static_cast<std::ptrdiff_t>(wanted), std::uint8_t{0});
        for (std::size_t n = wanted; n > lineBytes_; n /= 2) {
            for (std::size_t i = 0; i < n / 2; ++i) {
                line_[i] = static_cast<std::uint8_t>((kEvenPels[line_[2 * i]] << 4) |
                                                     kEvenPels[line_[2 * i + 1]]);
            }
        }
        video_.writeBlock(segment, offset, std::span(line_).first(lineBytes_));
    }

    void writeLine(std::uint16_t segment, std::uint16_t offset,
                   std::span<const std::uint8_t> source) {
        if (source.size() == lineBytes_) {
            video_.writeBlock(segment, offset, source);
            return;
        }
        std::copy(source.begin(), source.end(), line_.begin());
        std::fill(line_.begin() + static_cast<std::ptrdiff_t>(source.size()),
                  line_.begin() + static_cast<std::ptrdiff_t>(lineBytes_), std::uint8_t{0});
        video_.writeBlock(segment, offset, std::span(line_).first(lineBytes_));
    }

    System& system_;
    DisplayState& d_;
    platform::VideoCard& video_;
    PageRows rows_;
    std::size_t lineBytes_;
    int reductionShift_;
    std::array<std::uint8_t, kMaxLineBytes * 4> line_{};
};

void clampWindow(DisplayState& d) {
    if (d.viewBand > d.scrollLimitBand) {
        d.viewBand = d.scrollLimitBand;
        d.viewOffset = d.scrollLimitOffset;
    } else if (d.viewBand == d.scrollLimitBand && d.viewOffset > d.scrollLimitOffset) {
        d.viewOffset = d.scrollLimitOffset;
    }
}

// View mode's N key: the name of the last file opened, near the foot of the screen. The text
// cursor is left where it was, so that a redraw in the middle of a prompt does not move it.
void showFileName(System& system) {
    const DisplayState& d = system.display;
    const auto& name = system.files.lastFileName;
    if (!d.showName || name[0] == 0) return;
    const auto length = static_cast<int>(std::find(name.begin(), name.end(), 0) - name.begin());
    const TextCursor saved = system.text;
    setTextCursor(system, kFileNameX, d.bankLines * d.banks - kFileNameAboveFoot);
    drawChars(system, std::string_view(reinterpret_cast<const char*>(name.data()), name.size()),
              length);
    system.text = saved;
}

}  // namespace

void refreshWindow(System& system) {
    DisplayState& d = system.display;
    if (!d.geometrySet) return;
    if (!d.magnified) clampWindow(d);
    d.pointerDrawn = false;

    Refresh refresh(system);
    if (d.modeCode == 0xC8) {
        refresh.twoFields();
    } else if (d.magnified) {
        refresh.magnified();
    } else {
        refresh.normal();
        showFileName(system);
    }
}

void toggleGrid(System& system) {
    const DisplayState& d = system.display;
    if (!d.geometrySet) return;
    platform::Machine& m = system.machine;
    platform::VideoCard& video = m.video();
    // On the planar modes the graphics controller does the exclusive-or on all four planes:
    // the read loads the latches and the written byte is combined with them.
    const bool planar = d.planeLimit == 4;
    if (planar) {
        m.outWord(0x3CE, 0x1803);  // function select: XOR
        m.outWord(0x3CE, 0xFF08);
    }
    auto flip = [&](std::uint16_t offset, std::uint8_t bits) {
        const std::uint8_t old = video.read(d.screenSegment, offset);
        video.write(d.screenSegment, offset, planar ? bits : static_cast<std::uint8_t>(old ^ bits));
    };

    // Horizontal lines: the last screen line of every 16 (of bank 0), without the pel the
    // vertical lines take.
    const int count = (d.bankLines * d.banks) / 16;
    const int gap = (16 * d.lineBytes) / d.banks - d.lineBytes;
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        offset += gap;
        for (int c = 0; c < d.lineBytes; ++c, ++offset) {
            flip(static_cast<std::uint16_t>(offset), c % 2 == 0 ? 0xFF : 0xFE);
        }
    }
    // Vertical lines: the sixteenth pel of every 16 on every screen line.
    for (int b = 0; b < d.banks; ++b) {
        for (int l = 0; l < d.bankLines; ++l) {
            const int start = b * kBankStride + l * d.lineBytes;
            for (int c = 1; c < d.lineBytes; c += 2)
                flip(static_cast<std::uint16_t>(start + c), 0x01);
        }
    }
    if (planar) m.outWord(0x3CE, 0x0003);
}

}  // namespace talven
