#include "output/acad_slide.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"
#include "core/tones.h"
#include "draw/line_walk.h"
#include "draw/plot.h"
#include "output/run_tracer.h"

namespace talven {

namespace {

constexpr std::array<std::uint8_t, 17> kSentinel = {'A', 'u', 't', 'o', 'C',  'A',  'D',  ' ', 'S',
                                                    'l', 'i', 'd', 'e', '\r', '\n', 0x1A, 0x00};
constexpr std::size_t kType = 17;
constexpr std::size_t kLevel = 18;
constexpr std::size_t kHighestX = 19;
constexpr std::size_t kHighestY = 21;
constexpr std::size_t kAspect = 23;
constexpr std::size_t kHardwareFill = 27;
constexpr std::size_t kByteOrder = 29;
constexpr std::uint8_t kSlideType = 0x56;
constexpr std::uint8_t kWrittenLevel = 2;
constexpr std::uint8_t kLevel1 = 1;
// The aspect ratio is the screen's width over its height, times 10,000,000, in a signed
// 32-bit field.
constexpr std::uint64_t kAspectUnit = 10000000;
constexpr std::uint64_t kMostAspect = 0x7FFFFFFF;
constexpr std::uint16_t kByteOrderWord = 0x1234;

// Record kinds by the high byte of their first word.
constexpr std::uint8_t kLastVector = 0x7F;
constexpr std::uint8_t kOffsetVector = 0xFE;
constexpr std::uint8_t kOffsetBothEnds = 0xFB;
constexpr std::uint8_t kColour = 0xFF;
constexpr std::uint8_t kSolidFill = 0xFD;
constexpr std::size_t kFillBytes = 4;
constexpr std::array<std::uint8_t, 2> kEndOfFile = {0x00, 0xFC};

constexpr std::size_t kVectorBytes = 8;
static_assert(kVectorBytes <= kMostRecordBytes);

std::size_t vector(std::uint8_t* out, const TracedRun& run) {
    const std::span<std::uint8_t> record(out, kVectorBytes);
    storeLe16(record, 0, static_cast<std::uint16_t>(run.first));
    storeLe16(record, 2, static_cast<std::uint16_t>(run.rowFromBottom));
    storeLe16(record, 4, static_cast<std::uint16_t>(run.last));
    storeLe16(record, 6, static_cast<std::uint16_t>(run.rowFromBottom));
    return kVectorBytes;
}

// The pels of the page are square, so the screen's aspect ratio is that of its highest x and
// y, rounded (1 for a slide of no rows), and as large as the field holds for a range too flat
// for it.
std::uint32_t slideAspect(std::uint32_t highestX, std::uint32_t highestY) {
    if (highestY == 0) return kAspectUnit;
    const std::uint64_t ratio = (highestX * kAspectUnit + highestY / 2) / highestY;
    return static_cast<std::uint32_t>(std::min(ratio, kMostAspect));
}

// ---- Reading.

// Offsets pile up from record to record; the point is held within this distance of the
// slide's origin, far outside any page, so that no sum can overflow.
constexpr std::int32_t kFarAway = std::int32_t{1} << 20;
// The keyboard is polled after this many bytes of records.
constexpr std::uint32_t kPollBytes = 1280;

struct SlidePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

SlidePoint offsetFrom(const SlidePoint& p, std::int8_t dx, std::int8_t dy) {
    return {std::clamp(p.x + dx, -kFarAway, kFarAway), std::clamp(p.y + dy, -kFarAway, kFarAway)};
}

enum class SegmentEnd : std::uint8_t { Included, LaidBefore };

// Lays the pels of the walk that fall inside the range (cut to the page).
class RangePlotter {
public:
    RangePlotter(System& system, const WalkArea& page, std::int32_t left, std::int32_t top,
                 std::int32_t width, std::int32_t height)
        : view_(system.page, BandCursor::Primary),
          ink_(currentInk(system)),
          rowBytes_(system.page.rowBytes()),
          rowsPerBand_(system.page.rowsPerBand()),
          page_(page),
          left_(8 * left),
          right_(8 * (left + width)),
          top_(top),
          bottom_(top + height) {}

    void plot(std::int32_t pel, std::int32_t row) {
        if (pel < left_ || pel >= right_ || row < top_ || row >= bottom_) return;
        std::uint8_t* band = view_.band(row / rowsPerBand_);
        plotPel(band[(row % rowsPerBand_) * rowBytes_ + (pel >> 3)], pel, row, ink_);
    }
    void stepRow(std::int32_t) {}

    // The segment from `from` to `to`, in page pels and rows, with its to point or without it
    // (an offset vector ends at the last from point, which the vector before it has laid).
    void segment(WalkPoint from, WalkPoint to, SegmentEnd end) {
        // The walk stops where it leaves the page, so a vector that comes in from outside is
        // walked from its end on the page.
        if (!page_.contains(from) && page_.contains(to)) std::swap(from, to);
        walkLine(from, to, page_, *this);
        if (end == SegmentEnd::Included && page_.contains(to)) plot(to.pel, to.row);
    }

private:
    BandView view_;
    Ink ink_;
    std::int32_t rowBytes_;
    std::int32_t rowsPerBand_;
    WalkArea page_;
    std::int32_t left_;
    std::int32_t right_;
    std::int32_t top_;
    std::int32_t bottom_;
};

// The records from the file's current position on, read byte by byte. The read places
// nothing, so its progress is told to the transfer's watcher as rows of the window in
// proportion to the bytes read.
class SlideReader {
public:
    explicit SlideReader(System& system) : system_(system) {
        const std::optional<std::uint32_t> here = seek(system, 0, platform::SeekOrigin::Current);
        const std::optional<std::uint32_t> end =
            here ? seek(system, 0, platform::SeekOrigin::End) : std::nullopt;
        if (here && seek(system, static_cast<std::int32_t>(*here)) && end && *end > *here) {
            recordBytes_ = *end - *here;
        }
    }

    std::optional<std::uint8_t> byte() {
        const std::optional<std::uint8_t> b = readByte(system_, window_);
        if (b) ++unpolled_;
        return b;
    }
    std::optional<std::uint16_t> word() {
        const std::optional<std::uint8_t> low = byte();
        if (!low) return std::nullopt;
        const std::optional<std::uint8_t> high = byte();
        if (!high) return std::nullopt;
        return static_cast<std::uint16_t>(*low | *high << 8);
    }
    std::optional<std::int8_t> signedByte() {
        const std::optional<std::uint8_t> b = byte();
        if (!b) return std::nullopt;
        return static_cast<std::int8_t>(*b);
    }
    // The keyboard poll of a transfer, every kPollBytes; false when the user stopped it.
    bool poll() {
        if (unpolled_ < kPollBytes) return true;
        const std::uint32_t amount = unpolled_;
        unpolled_ = 0;
        read_ += amount;
        TransferWindow& w = system_.codec.window;
        if (system_.codec.observer && recordBytes_ > 0) {
            const std::uint64_t done = std::uint64_t{w.rowCount} * read_ / recordBytes_;
            w.rowsDone = static_cast<std::uint16_t>(std::min<std::uint64_t>(done, w.rowCount));
            system_.codec.observer(w);
        }
        return pollTransfer(system_, amount);
    }

private:
    System& system_;
    ByteWindow window_;
    std::uint32_t unpolled_ = 0;
    std::uint64_t read_ = 0;
    std::uint32_t recordBytes_ = 0;
};

}  // namespace

bool acadSlideReadHeader(System& system) {
    const std::span<const std::uint8_t> bytes =
        std::span<const std::uint8_t>(headerBytes(system)).first(kSlideHeaderBytes);
    if (!std::equal(kSentinel.begin(), kSentinel.end(), bytes.begin())) return false;
    const HeaderView header(bytes);
    CodecState& codec = system.codec;
    codec.fileRowBytes = static_cast<std::uint16_t>(header.le16(kHighestX) / 8);
    codec.fileWidth = static_cast<std::uint16_t>(8 * codec.fileRowBytes);
    codec.fileRows = header.le16(kHighestY);
    if (header.byte(kLevel) == kLevel1) {
        std::array<std::uint8_t, kSlideLevel1ExtraBytes> extra{};
        std::uint16_t count = 0;
        if (!readBlock(system, extra, count)) return false;
    }
    return true;
}

std::optional<std::uint16_t> acadSlideReadBody(System& system) {
    const TransferWindow& w = system.codec.window;
    const PageStore& page = system.page;
    const WalkArea pageArea{8 * std::int32_t{page.rowBytes()},
                            std::max<std::int32_t>(page.pageRows, 0)};
    // The range, cut to the page on every side.
    const std::int32_t rowBytes = page.rowBytes();
    const std::int32_t left = std::clamp<std::int32_t>(w.leftByte, 0, rowBytes);
    const std::int32_t right =
        std::clamp<std::int32_t>(w.leftByte + windowWidthBytes(w), left, rowBytes);
    const std::int32_t top = std::clamp<std::int32_t>(w.topRow, 0, pageArea.rows);
    const std::int32_t bottom =
        std::clamp<std::int32_t>(w.topRow + windowHeightRows(w), top, pageArea.rows);
    RangePlotter plotter(system, pageArea, left, top, right - left, bottom - top);
    // Slide coordinates to page pels and rows: y counts upwards from the range's top row plus
    // the slide's highest y.
    const std::int32_t originPel = 8 * std::int32_t{w.leftByte};
    const std::int32_t originRow = std::int32_t{w.topRow} + system.codec.fileRows;
    auto onPage = [&](const SlidePoint& p) { return WalkPoint{originPel + p.x, originRow - p.y}; };

    setUpWindow(system);
    SlideReader in(system);
    SlidePoint last;
    bool toned = false;
    auto ignoredRecord = [&] {
        if (toned) return;
        toned = true;
        blip(system);
        blop(system);
    };
    // True when the records ended at a record's boundary: with the end record, one the reader
    // does not know, or the end of the file.
    const bool whole = [&] {
        for (;;) {
            if (!in.poll()) return false;
            const std::optional<std::uint16_t> first = in.word();
            if (!first) return true;
            const auto kind = static_cast<std::uint8_t>(*first >> 8);
            const auto low = static_cast<std::int8_t>(*first & 0xFF);
            if (kind <= kLastVector) {
                const std::optional<std::uint16_t> fromY = in.word();
                const std::optional<std::uint16_t> toX = fromY ? in.word() : std::nullopt;
                const std::optional<std::uint16_t> toY = toX ? in.word() : std::nullopt;
                if (!toY) return false;
                const SlidePoint from{*first, *fromY};
                plotter.segment(onPage(from), onPage({*toX, *toY}), SegmentEnd::Included);
                last = from;
            } else if (kind == kOffsetVector) {
                const std::optional<std::int8_t> dy = in.signedByte();
                if (!dy) return false;
                const SlidePoint from = offsetFrom(last, low, *dy);
                plotter.segment(onPage(from), onPage(last), SegmentEnd::LaidBefore);
                last = from;
            } else if (kind == kOffsetBothEnds) {
                const std::optional<std::int8_t> fromDy = in.signedByte();
                const std::optional<std::int8_t> toDx = fromDy ? in.signedByte() : std::nullopt;
                const std::optional<std::int8_t> toDy = toDx ? in.signedByte() : std::nullopt;
                if (!toDy) return false;
                const SlidePoint from = offsetFrom(last, low, *fromDy);
                plotter.segment(onPage(from), onPage(offsetFrom(last, *toDx, *toDy)),
                                SegmentEnd::Included);
                last = from;
            } else if (kind == kColour) {
                ignoredRecord();
            } else if (kind == kSolidFill) {
                ignoredRecord();
                for (std::size_t i = 0; i < kFillBytes; ++i) {
                    if (!in.byte()) return false;
                }
            } else {
                return true;
            }
        }
    }();
    // The watcher hears of a whole read as every row done, of one cut short as what was read.
    if (whole) system.codec.window.rowsDone = system.codec.window.rowCount;
    return std::nullopt;
}

bool acadSlideWriteHeader(System& system) {
    if (!setTracedGeometry(system)) return false;
    const CodecState& codec = system.codec;
    const std::uint32_t highestX = 8u * codec.fileRowBytes;
    if (!fitsSigned16(highestX) || !fitsSigned16(codec.fileRows)) return false;
    std::array<std::uint8_t, kSlideHeaderBytes> header{};
    std::copy(kSentinel.begin(), kSentinel.end(), header.begin());
    header[kType] = kSlideType;
    header[kLevel] = kWrittenLevel;
    storeLe16(header, kHighestX, static_cast<std::uint16_t>(highestX));
    storeLe16(header, kHighestY, codec.fileRows);
    const std::uint32_t aspect = slideAspect(highestX, codec.fileRows);
    storeLe16(header, kAspect, static_cast<std::uint16_t>(aspect & 0xFFFF));
    storeLe16(header, kAspect + 2, static_cast<std::uint16_t>(aspect >> 16));
    storeLe16(header, kHardwareFill, 0);
    storeLe16(header, kByteOrder, kByteOrderWord);
    return writeBlock(system, header);
}

bool acadSlideWriteBody(System& system) {
    return writeTracedRuns(system, vector) && writeBlock(system, kEndOfFile);
}

}  // namespace talven
