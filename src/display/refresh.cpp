// Redrawing the screen from the page. The page is read through the primary band cursor, one
// page row after another; a run of bytes is never taken past the end of the band it starts in
// (what a wide or reduced window would read beyond it shows as clear pels). Display memory is
// written through one session of the video card for the whole screen, so that the front-end
// never shows a screen drawn half.

#include "display/refresh.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/system.h"
#include "display/display_modes.h"
#include "display/pel_kernels.h"
#include "display/screen_text.h"

namespace talven {

namespace {

constexpr std::uint16_t kBankStride = 8192;
constexpr std::size_t kMaxLineBytes = 160;
constexpr std::size_t kMagnifiedSourceBytes = 20;  // 160 screen bytes, one per page pel
// The AMDEK control byte (port 3DFh) that shows the two-field picture is its mode code; the
// field the processor writes is in its low bits.
constexpr std::uint8_t kAmdekFirstField = kAmdekTwoFieldCode;
constexpr std::uint8_t kAmdekSecondField = 0xCB;
constexpr int kFileNameX = 80;
constexpr int kFileNameAboveFoot = 12;

// A byte of the page as eight bytes of the magnified view: FFh for a set pel, 00h for a clear
// one, leftmost pel first.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kMagnifiedPels = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        for (unsigned i = 0; i < 8; ++i) table[v][i] = ((v >> (7 - i)) & 1) != 0 ? 0xFF : 0x00;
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
    // How many runs of `bytes` bytes, `stride` bytes apart, start from the position and lie
    // wholly in its band.
    std::size_t linesInBand(std::size_t bytes, std::size_t stride) const {
        const std::size_t left = kBandBytes - offset_;
        if (bytes > left) return 0;
        return (left - bytes) / stride + 1;
    }
    std::uint16_t rowBytes() const { return rowBytes_; }
    void skipRows(int rows) {
        for (int i = 0; i < rows; ++i) nextRow();
    }

private:
    PageStore& page_;
    std::uint16_t rowBytes_;
    std::uint8_t* band_ = nullptr;
    std::uint32_t offset_ = 0;
};

// One refresh: the whole screen goes to display memory in one session of the video card, a
// run of lines at a time straight into display memory where the card allows it (one plane,
// the one-bit modes), a line at a time through writeBlock otherwise (four colour planes).
class Refresh {
public:
    explicit Refresh(System& system)
        : d_(system.display),
          video_(system.machine.video().session()),
          rows_(system.page),
          lineBytes_(std::min<std::size_t>(d_.lineBytes, kMaxLineBytes)),
          reductionShift_(std::min(d_.reduction / 2, 2)) {}

    void normal() {
        if (d_.planesInUse > 1) {
            fourPlanes();
            return;
        }
        // Bank by bank: screen line l × banks + b shows the page rows from (l × banks + b)
        // × rowsPerLine on.
        const int rowsPerLine = 1 + reductionShift_;
        for (std::uint16_t b = 0; b < d_.banks; ++b) {
            rows_.start(d_.viewBand, d_.viewOffset);
            rows_.skipRows(b * rowsPerLine);
            lines(d_.screenSegment, static_cast<std::uint16_t>(b * kBankStride), d_.bankLines,
                  rowsPerLine * d_.banks);
        }
        if (d_.modeCode == kGeniusCode) {
            // The Genius full page goes on below, in its second area.
            lines(kGeniusLowerSegment, 0, kGeniusLowerLines, rowsPerLine);
        }
    }

    // The AMDEK 1280 × 800 picture: the first field takes the even page rows, the second the
    // odd ones, two rows further for every line.
    void twoFields() {
        for (const std::uint8_t field : {kAmdekFirstField, kAmdekSecondField}) {
            amdekControl(video_, field);
            rows_.start(d_.viewBand, d_.viewOffset);
            if (field == kAmdekSecondField) rows_.nextRow();
            Target target(*this, d_.screenSegment, 0, d_.bankLines);
            for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
                copyLine(target.line(l), rows_.take(lineBytes_));
                target.done(l);
                rows_.skipRows(2);
            }
        }
    }

    // Eight screen lines and eight screen pels for every page pel: a page row is expanded
    // whenever eight screen lines (counted over the banks) have shown the last one.
    void magnified() {
        switch (lineBytes_) {
            case 80:
                return magnifiedBanks<80>();
            case 90:
                return magnifiedBanks<90>();
            case 100:
                return magnifiedBanks<100>();
            default:
                return magnifiedBanks<0>();
        }
    }

private:
    // The magnified view with lines of `Fixed` bytes (`lineBytes_` when 0).
    template <std::size_t Fixed>
    void magnifiedBanks() {
        const std::size_t n = Fixed != 0 ? Fixed : lineBytes_;
        std::array<std::uint8_t, kMagnifiedSourceBytes * 8> expanded{};
        for (std::uint16_t b = 0; b < d_.banks; ++b) {
            rows_.start(d_.viewBand, d_.viewOffset);
            Target target(*this, d_.screenSegment, static_cast<std::uint16_t>(b * kBankStride),
                          d_.bankLines);
            std::uint8_t* out = target.direct() ? target.line(0).data() : nullptr;
            int counter = 9;
            for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
                if (counter > 7) {
                    counter = 0;
                    const auto source = rows_.take(kMagnifiedSourceBytes);
                    for (std::size_t i = 0; i < source.size(); ++i) {
                        std::memcpy(&expanded[8 * i], kMagnifiedPels[source[i]].data(), 8);
                    }
                    // Past a band's end the pels are clear.
                    std::fill(expanded.begin() + static_cast<std::ptrdiff_t>(8 * source.size()),
                              expanded.end(), std::uint8_t{0});
                    rows_.nextRow();
                }
                if (out != nullptr) {
                    std::memcpy(out, expanded.data(), n);
                    out += n;
                } else {
                    std::memcpy(target.line(l).data(), expanded.data(), n);
                    target.done(l);
                }
                counter += d_.banks;
            }
        }
    }

    // The display memory of `count` lines from `offset` on: written directly when the card
    // has the bulk path for them, else each line is built in `line_` and written on its own.
    class Target {
    public:
        Target(Refresh& refresh, std::uint16_t segment, std::uint16_t offset, std::size_t count)
            : refresh_(refresh), segment_(segment), offset_(offset) {
            if (refresh.lineBytes_ == refresh.d_.lineBytes) {
                direct_ = refresh.video_.directBytes(segment, offset, count * refresh.lineBytes_);
            }
        }
        bool direct() const { return !direct_.empty(); }
        // Lines l to l + n − 1, when written directly.
        std::span<std::uint8_t> lines(std::size_t l, std::size_t n) const {
            return direct_.subspan(l * refresh_.lineBytes_, n * refresh_.lineBytes_);
        }
        std::span<std::uint8_t> line(std::size_t l) const {
            if (!direct_.empty())
                return direct_.subspan(l * refresh_.lineBytes_, refresh_.lineBytes_);
            return std::span(refresh_.line_).first(refresh_.lineBytes_);
        }
        void done(std::size_t l) {
            if (!direct_.empty()) return;
            const auto at = static_cast<std::uint16_t>(offset_ + l * refresh_.d_.lineBytes);
            refresh_.video_.writeBlock(segment_, at, line(l));
        }

    private:
        Refresh& refresh_;
        std::uint16_t segment_;
        std::uint16_t offset_;
        std::span<std::uint8_t> direct_;
    };

    // `count` screen lines from `offset` on, each `rowStep` page rows below the last.
    void lines(std::uint16_t segment, std::uint16_t offset, std::size_t count, int rowStep) {
        Target target(*this, segment, offset, count);
        if (target.direct() && reductionShift_ == 0 && rowStep == 1) {
            // The common case, a straight copy of one page row per screen line; the usual
            // line lengths get a copy of fixed size, which the compiler makes a few moves.
            std::uint8_t* out = target.line(0).data();
            switch (lineBytes_) {
                case 80:
                    return copyRows<80>(out, count);
                case 90:
                    return copyRows<90>(out, count);
                case 100:
                    return copyRows<100>(out, count);
                default:
                    return copyRows<0>(out, count);
            }
        }
        const std::size_t wanted = lineBytes_ << reductionShift_;
        const std::size_t rowStride = static_cast<std::size_t>(rowStep) * rows_.rowBytes();
        for (std::size_t l = 0; l < count;) {
            // The lines whose page bytes lie wholly in the band go to display memory in one
            // run; the line across the band's end on its own.
            const std::size_t run = target.direct() ? rows_.linesInBand(wanted, rowStride) : 0;
            if (run == 0) {
                reducedLine(target.line(l));
                target.done(l);
                rows_.skipRows(rowStep);
                ++l;
                continue;
            }
            const std::size_t n = std::min(run, count - l);
            reduceLines(kernel_, reductionShift_, rows_.take(kBandBytes), rowStride,
                        target.lines(l, n), lineBytes_, lineBytes_, n);
            rows_.skipRows(static_cast<int>(n) * rowStep);
            l += n;
        }
    }

    // `count` lines into `out`, one page row each; `Fixed`, when not 0, is `lineBytes_`.
    template <std::size_t Fixed>
    void copyRows(std::uint8_t* out, std::size_t count) {
        const std::size_t n = Fixed != 0 ? Fixed : lineBytes_;
        for (std::size_t l = 0; l < count; ++l, out += n) {
            const auto source = rows_.take(n);
            if (source.size() == n) {
                std::memcpy(out, source.data(), n);
            } else {
                copyLine({out, n}, source);
            }
            rows_.nextRow();
        }
    }

    // Four colour planes: each screen line shows four page rows, one per plane, selected by
    // the map mask with the latches loaded from the line's first byte; then the rows a
    // reduction leaves out.
    void fourPlanes() {
        const auto line = std::span(line_).first(lineBytes_);
        rows_.start(d_.viewBand, d_.viewOffset);
        video_.outWord(0x3CE, 0xFF08);  // bit mask: every bit from the processor
        for (std::uint16_t l = 0; l < d_.bankLines; ++l) {
            for (std::uint16_t b = 0; b < d_.banks; ++b) {
                const auto offset = static_cast<std::uint16_t>(b * kBankStride + l * d_.lineBytes);
                for (int p = 0; p < 4; ++p) {
                    video_.read(d_.screenSegment, offset);  // loads the latches
                    video_.outWord(0x3C4, static_cast<std::uint16_t>(((1 << p) << 8) | 0x02));
                    reducedLine(line);
                    video_.writeBlock(d_.screenSegment, offset, line);
                    rows_.nextRow();
                }
                video_.outWord(0x3C4, 0x0F02);  // map mask: all planes
                rows_.skipRows(reductionShift_ * 4);
            }
        }
    }

    // One screen line from the current page row. Reduction keeps the first pel of every pair,
    // once (half, from twice the bytes) or twice (a quarter, from four times the bytes).
    void reducedLine(std::span<std::uint8_t> out) {
        const std::size_t wanted = out.size() << reductionShift_;
        auto source = rows_.take(wanted);
        if (source.size() < wanted) {
            // The band ends first: what lies beyond shows as clear pels.
            std::copy(source.begin(), source.end(), wide_.begin());
            std::fill(wide_.begin() + static_cast<std::ptrdiff_t>(source.size()),
                      wide_.begin() + static_cast<std::ptrdiff_t>(wanted), std::uint8_t{0});
            source = std::span(wide_).first(wanted);
        }
        reduceLines(kernel_, reductionShift_, source, wanted, out, out.size(), out.size(), 1);
    }

    static void copyLine(std::span<std::uint8_t> out, std::span<const std::uint8_t> source) {
        std::memcpy(out.data(), source.data(), source.size());
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(source.size()), out.end(),
                  std::uint8_t{0});
    }

    DisplayState& d_;
    platform::VideoCard::Session video_;
    PageRows rows_;
    std::size_t lineBytes_;
    int reductionShift_;
    PelKernel kernel_ = bestPelKernel();
    std::array<std::uint8_t, kMaxLineBytes> line_{};
    std::array<std::uint8_t, kMaxLineBytes * 4> wide_{};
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

    {
        Refresh refresh(system);
        if (d.modeCode == kAmdekTwoFieldCode) {
            refresh.twoFields();
        } else if (d.magnified) {
            refresh.magnified();
        } else {
            refresh.normal();
        }
    }
    // The text output goes to the card on its own, after the session has ended.
    if (d.modeCode != kAmdekTwoFieldCode && !d.magnified) showFileName(system);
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
