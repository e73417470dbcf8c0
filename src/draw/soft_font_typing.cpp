#include "draw/soft_font_typing.h"

#include <algorithm>
#include <array>
#include <limits>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/system.h"
#include "core/tones.h"
#include "draw/pointer.h"
#include "draw/screen_marks.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kSpace = ' ';
// The widest page row; a character row is never placed wider.
constexpr std::size_t kWidestRow = 1024;
// Raster bytes right of the page are read past up to this many; beyond, the file is moved.
constexpr std::uint32_t kSkipByReading = 1024;

int quarterPelsToPels(std::uint16_t quarterPels) {
    return quarterPels / 4;
}

// The file's geometry is the cell: the outline's bytes and rows.
void setCellGeometry(System& system, const SoftFontHeader& header) {
    system.codec.fileRowBytes = static_cast<std::uint16_t>(header.outlineBytes());
    system.codec.fileRows = header.cellHeight;
    system.codec.fileWidth = header.cellWidth;
}

// Keeps the file geometry while a character goes through its own transfer window.
class GeometryKept {
public:
    explicit GeometryKept(CodecState& codec)
        : codec_(codec), rowBytes_(codec.fileRowBytes), rows_(codec.fileRows) {}
    ~GeometryKept() {
        codec_.fileRowBytes = rowBytes_;
        codec_.fileRows = rows_;
    }
    GeometryKept(const GeometryKept&) = delete;
    GeometryKept& operator=(const GeometryKept&) = delete;

private:
    CodecState& codec_;
    std::uint16_t rowBytes_;
    std::uint16_t rows_;
};

// False when the source was seen to end inside the bytes skipped.
bool skipBytes(SoftFontSource& source, std::uint64_t bytes) {
    if (bytes <= kSkipByReading) {
        for (std::uint64_t i = 0; i < bytes; ++i) {
            if (!source.next()) return false;
        }
        return true;
    }
    const std::uint64_t to = source.offset() + bytes;
    source.seekTo(static_cast<std::uint32_t>(
        std::min<std::uint64_t>(to, std::numeric_limits<std::uint32_t>::max())));
    return true;
}

// The character's raster rows that fall into the cell and the page, exclusive-ored into the
// page; the source stands at the raster. Raster row 0 lands on cell row baseline − top offset;
// rows above the cell or below it (or below the page) are left out, and so are pels right of
// the page.
void placeRaster(System& system, const SoftFontHeader& header, const SoftFontCharacter& c,
                 SoftFontSource& source, std::int32_t pel, std::int32_t row) {
    PageStore& page = system.page;
    const std::int32_t rowBytes = page.rowBytes();
    const std::int32_t pageRows = page.pageRows;
    const std::uint32_t rasterRow = c.rasterRowBytes();
    const std::int32_t x = std::max<std::int32_t>(pel + c.leftOffset, 0);
    if (rasterRow == 0 || x >= rowBytes * 8 || row < 0 || row >= pageRows) return;

    // The window: one byte wider than a raster row, for the shift into the first byte.
    const std::int32_t left = x / 8;
    const int shift = x % 8;
    const auto width = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{rasterRow} + 1, rowBytes - left));
    const std::int32_t first = header.baseline - c.topOffset;  // cell row of raster row 0
    const std::int32_t cellRows = std::min<std::int32_t>(header.cellHeight, pageRows - row);
    const std::int32_t from = std::max<std::int32_t>(first, 0);
    const auto to =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + c.height, cellRows));
    if (from >= to) return;

    CodecState& codec = system.codec;
    const GeometryKept kept(codec);
    RangeCorners corners;
    corners.startByte = static_cast<std::int16_t>(left);
    corners.startRow = static_cast<std::int16_t>(row + from);
    corners.endByte = static_cast<std::int16_t>(left + width);
    corners.endRow = static_cast<std::int16_t>(row + to);
    setWindowCorners(codec.window, corners);
    codec.fileRowBytes = static_cast<std::uint16_t>(width);
    codec.fileRows = static_cast<std::uint16_t>(to - from);
    setUpWindow(system);
    TransferWindow& w = codec.window;
    if (w.state == WindowState::Finished) return;

    // Raster rows above the cell are passed over; the raster's own length bounds every read,
    // so that a row the data does not fill reads as blank, not as the next character.
    const std::uint64_t above = std::uint64_t(from - first) * rasterRow;
    // Once the file has ended, nothing more is asked of it: each read at its end goes to the
    // disk again, and a raster that claims more bytes than the file holds would ask for every
    // row of the cell.
    std::uint64_t remaining = c.rasterBytes > above ? c.rasterBytes - above : 0;
    if (!skipBytes(source, std::min<std::uint64_t>(above, c.rasterBytes))) remaining = 0;

    page.primaryBand = w.band;
    std::uint8_t* band = page.mapPrimary();
    std::array<std::uint8_t, kWidestRow + 1> staged{};
    const auto used = static_cast<std::uint32_t>(std::min<std::int64_t>(width, rasterRow));
    for (std::int32_t k = from; k < to; ++k) {
        std::fill(staged.begin(), staged.end(), std::uint8_t{0});
        for (std::uint32_t j = 0; j < used && remaining > 0; ++j, --remaining) {
            const std::optional<std::uint8_t> read = source.next();
            if (!read) {
                remaining = 0;
                break;
            }
            const std::uint8_t b = *read;
            staged[j] = static_cast<std::uint8_t>(staged[j] | b >> shift);
            if (shift != 0) staged[j + 1] = static_cast<std::uint8_t>(b << (8 - shift));
        }
        const std::uint64_t rest = std::min<std::uint64_t>(rasterRow - used, remaining);
        remaining = skipBytes(source, rest) ? remaining - rest : 0;

        std::uint8_t* at = band + w.offset;
        for (std::uint16_t i = 0; i < w.copyWidth; ++i) at[i] ^= staged[i];
        w.rowsDone = static_cast<std::uint16_t>(w.rowsDone + 1);
        if (w.rowsDone >= w.rowCount) break;
        band = nextWindowRow(system, band);
    }
    w.state = WindowState::Finished;
}

void showOutline(System& system) {
    refreshUnderPointer(system);
    drawSoftFontOutline(system, system.codec.fileRowBytes, system.codec.fileRows);
}

void movePointerBy(System& system, int pels) {
    PointerState& p = system.pointer;
    p.pointerX = static_cast<std::int16_t>(
        std::clamp<int>(p.pointerX + pels, std::numeric_limits<std::int16_t>::min() / 2,
                        std::numeric_limits<std::int16_t>::max() / 2));
}

// The typing: the font's header, the file and the advance Backspace goes back by (the
// pitch until a character or a space sets it).
class SoftFontTyping {
public:
    SoftFontTyping(System& system, const SoftFontHeader& header, SoftFontFile& file)
        : system_(system),
          header_(header),
          file_(file),
          advance_(quarterPelsToPels(header.pitchQuarterPels)) {}

    void run() {
        showOutline(system_);
        for (;;) {
            const KeyEvent key = pointerLoop(system_, PointerMode::SoftFont);
            if (key.index == key::kEsc) return;
            if (key.index != key::kEnter && key.index != key::kF2) typeKey(key);
            showOutline(system_);
        }
    }

private:
    void typeKey(const KeyEvent& key) {
        const std::uint8_t c = key.character();
        if (c == kSpace) {
            advance_ = quarterPelsToPels(header_.pitchQuarterPels);
            movePointerBy(system_, advance_);
        } else if (c == kBackspace) {
            movePointerBy(system_, -advance_);
        } else if (c != 0) {
            const PagePoint at = pointerPagePosition(system_);
            const std::optional<int> moved =
                typeSoftFontCharacter(system_, header_, file_, c, at.pel(), at.row);
            if (!moved) {
                blop(system_);  // the font has no such character
                return;
            }
            advance_ = *moved;
            movePointerBy(system_, advance_);
        } else {
            return;  // a key without a character
        }
        pointerEdgeRule(system_, key);
    }

    System& system_;
    SoftFontHeader header_;
    SoftFontFile& file_;
    int advance_ = 0;
};

}  // namespace

std::optional<std::uint8_t> SoftFontFile::next() {
    const std::optional<std::uint8_t> b = readByte(system_, window_);
    if (!b) return b;
    if (window_.refilled) {
        // The window now holds the file from here on.
        window_.refilled = false;
        windowFrom_ = offset_;
        windowValid_ = true;
    }
    ++offset_;
    return b;
}

bool SoftFontFile::seekTo(std::uint32_t offset) {
    // A place the window holds is reached without reading the file again: typing goes
    // back and forth over the characters of a font that fits in it.
    const std::uint32_t held = window_.end >= kByteWindowStart ? window_.end - kByteWindowStart : 0;
    if (windowValid_ && offset >= windowFrom_ && offset - windowFrom_ <= held) {
        window_.position = static_cast<std::uint16_t>(kByteWindowStart + (offset - windowFrom_));
        offset_ = offset;
        return true;
    }
    const auto to = static_cast<std::int32_t>(
        std::min<std::uint32_t>(offset, std::numeric_limits<std::int32_t>::max()));
    if (!seek(system_, to)) return false;
    window_.position = window_.end;  // the next byte comes from the new place
    windowValid_ = false;
    offset_ = static_cast<std::uint32_t>(to);
    return true;
}

bool softFontReadHeader(System& system) {
    if (!isSoftFontOpening(headerBytes(system).first(kSoftFontOpeningBytes))) return false;
    SoftFontFile file(system, kSoftFontOpeningBytes);
    const std::optional<SoftFontHeader> header = readSoftFontHeader(file);
    if (!header) return false;
    setCellGeometry(system, *header);
    return true;
}

std::optional<std::uint16_t> softFontReadBody(System& system) {
    SoftFontFile file(system, 0);
    if (!file.seekTo(kSoftFontOpeningBytes)) return std::nullopt;
    const std::optional<SoftFontHeader> header = readSoftFontHeader(file);
    if (!header) return std::nullopt;
    setCellGeometry(system, *header);
    SoftFontTyping(system, *header, file).run();
    return std::nullopt;  // the read ends with the typing
}

bool softFontKeyHook(System&, const KeyEvent&) {
    return true;
}

void softFontAfterMove(System& system) {
    showOutline(system);
}

std::optional<int> typeSoftFontCharacter(System& system, const SoftFontHeader& header,
                                         SoftFontSource& source, std::uint8_t code,
                                         std::int32_t pel, std::int32_t row) {
    const std::optional<SoftFontCharacter> found = findSoftFontCharacter(source, code);
    if (!found) return std::nullopt;
    placeRaster(system, header, *found, source, pel, row);
    source.seekTo(found->entryEnd);
    return quarterPelsToPels(found->deltaXQuarterPels);
}

void drawSoftFontOutline(System& system, int bytes, int rows) {
    const DisplayState& d = system.display;
    const PointerState& p = system.pointer;
    const int screenWidth = d.screenWidthPels();
    const int screenLines = d.screenLines();
    const int left = p.pointerX;
    const int top = p.pointerY;
    // Cut to the screen first: a cell of the file's choosing may be far larger.
    const int right = static_cast<int>(std::min<std::int64_t>(
        std::int64_t{left} + 8 * std::int64_t{std::max(bytes, 1)}, screenWidth + 1));
    const int bottom = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{top} + std::max(rows, 1), screenLines + 1));
    const int lastPel = right - 1;
    const int lastLine = bottom - 1;

    ScreenXor screen(system);
    screen.flipRun(left, right, top);
    if (lastLine > top) screen.flipRun(left, right, lastLine);
    for (int line = top + 1; line < lastLine; ++line) {
        screen.flipPel(left, line);
        if (lastPel > left && lastPel < screenWidth) screen.flipPel(lastPel, line);
    }
}

}  // namespace talven
