/*
 * Measures a text file and draws it into the transfer window, one glyph per 8-pel cell. Both
 * passes run the same layout over the file from its start, so the measured size and the drawn
 * places follow the same line rules. The first pass only records the furthest column and line; the
 * second draws and can stop early. The passes share no layout state, as each starts with a fresh
 * one.
 */
#include "draw/ascii_text.h"

#include <algorithm>
#include <span>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "display/glyph_renderer.h"
#include "draw/window_area.h"

namespace talven {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFile = 26;
constexpr std::size_t kPieceBytes = 32768;
constexpr std::uint32_t kMostRows = 0xFFFF;

// Where each character of the text goes: its cell column and its line.
class TextLayout {
public:
    enum class Step : std::uint8_t { Character, Control, End };

    Step take(std::uint8_t c) {
        if (c == kEndOfFile) return Step::End;
        if (c == kCarriageReturn || c == kLineFeed) {
            // The second of a CR LF (or LF CR) pair ends no second line.
            if (pairOpen_ && c != lastBreak_) {
                pairOpen_ = false;
                return Step::Control;
            }
            ++line_;
            column_ = 0;
            lastBreak_ = c;
            pairOpen_ = true;
            return Step::Control;
        }
        pairOpen_ = false;
        return Step::Character;
    }
    // The cell of the character just taken; call advance() after it.
    std::uint32_t column() const { return column_; }
    std::uint32_t line() const { return line_; }
    void advance() { ++column_; }

private:
    std::uint32_t column_ = 0;
    std::uint32_t line_ = 0;
    std::uint8_t lastBreak_ = 0;
    bool pairOpen_ = false;
};

// Reads the file from its start in 32 KB pieces and hands each character with its place to
// `onCharacter(c, layout)`, which returns false to stop; `onPiece(count)` after each piece,
// false to stop.
template <class OnCharacter, class OnPiece>
void layOut(System& system, OnCharacter&& onCharacter, OnPiece&& onPiece) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    // With a short buffer or a failed seek no callback runs, so the caller sees the same as for an
    // empty text.
    if (io.size() < kPieceBytes || !seek(system, 0)) return;
    const std::span<std::uint8_t> piece = io.first(kPieceBytes);
    TextLayout layout;
    for (;;) {
        std::uint16_t count = 0;
        readBlock(system, piece, count);
        if (count == 0) return;
        for (std::size_t i = 0; i < count; ++i) {
            const TextLayout::Step step = layout.take(piece[i]);
            if (step == TextLayout::Step::End) return;
            if (step == TextLayout::Step::Control) continue;
            if (!onCharacter(piece[i], layout)) return;
            layout.advance();
        }
        // A piece that is not full is taken as the last one, which saves a further read.
        if (!onPiece(count) || count < piece.size()) return;
    }
}

int lineHeight(const System& system) {
    return scaledRows(system.fonts.current().height(), system.fonts.renderScale);
}

}  // namespace

bool asciiReadHeader(System& system) {
    const int height = lineHeight(system);
    if (height <= 0) return false;
    std::uint32_t widest = 0;
    std::uint32_t lines = 0;
    layOut(
        system,
        [&](std::uint8_t, const TextLayout& layout) {
            widest = std::max(widest, layout.column() + 1);
            // Counted at characters, not at breaks: blank lines before a character add height, but
            // a trailing line break adds none.
            lines = std::max(lines, layout.line() + 1);
            return true;
        },
        [](std::size_t) { return true; });
    CodecState& codec = system.codec;
    codec.fileRowBytes = static_cast<std::uint16_t>(std::min<std::uint32_t>(widest, 0xFFFF));
    codec.fileWidth = static_cast<std::uint16_t>(std::min<std::uint32_t>(8 * widest, 0xFFFF));
    // The product is formed in 64 bits and then capped to fit the 16-bit field: 5000 lines of 16
    // rows make 80000, stored as 65535.
    codec.fileRows = static_cast<std::uint16_t>(std::min<std::uint64_t>(
        std::uint64_t{lines} * static_cast<std::uint32_t>(height), kMostRows));
    return true;
}

std::optional<std::uint16_t> asciiReadBody(System& system) {
    const WindowArea area = transferWindowArea(system);
    const int height = lineHeight(system);
    if (area.empty() || height <= 0) return std::nullopt;
    // The height check above also guards this division. With 50 rows and a height of 16, three
    // lines fit and two rows stay blank.
    const auto fit = static_cast<std::uint32_t>(area.heightRows / height);  // whole lines
    layOut(
        system,
        [&](std::uint8_t c, const TextLayout& layout) {
            if (layout.line() >= fit) return false;
            if (layout.column() < static_cast<std::uint32_t>(area.widthBytes)) {
                drawGlyph(system, c, 8 * (area.leftByte + static_cast<int>(layout.column())),
                          area.topRow + static_cast<int>(layout.line()) * height);
            }
            return true;
        },
        [&](std::size_t count) {
            progressTick(system);
            return pollTransfer(system, static_cast<std::uint32_t>(count));
        });
    // Reached however the layout ended: end of text, full window or a poll that returned false.
    system.codec.window.state = WindowState::Finished;
    return std::nullopt;
}

}  // namespace talven
