/*
 * Draws text on the graphics screen one glyph at a time, starting at the shared cursor in
 * `system.text` and moving it as it goes. The drawing functions pass their characters through a
 * local ScreenLine, which advances x by a cell per glyph and reports each finished line to the
 * machine's trace. Only showText interprets control bytes; showBox splits its text at line feeds
 * alone, and drawChars passes on what it is given. Line spacing comes from the font state's last
 * height, so it is read after a line's glyphs have been drawn.
 */
#include "display/screen_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "core/system.h"
#include "display/glyph_renderer.h"

namespace talven {

namespace {

constexpr int kCellPels = 8;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kTilde = 0x7E;
// A tilde in showText stands for this many blanks, which moves the cursor 28 × 8 = 224 pels.
constexpr int kTildeBlanks = 28;

// Frame characters of code page 437.
constexpr std::uint8_t kTopLeft = 0xC9;
constexpr std::uint8_t kTopRight = 0xBB;
constexpr std::uint8_t kBottomLeft = 0xC8;
constexpr std::uint8_t kBottomRight = 0xBC;
constexpr std::uint8_t kHorizontal = 0xCD;
constexpr std::uint8_t kVertical = 0xBA;
constexpr std::uint8_t kSolidBlock = 0xDB;

// Highlights use the exclusive-or attribute ("White on Black - XOR"): drawn twice, they are gone.
constexpr std::uint16_t kXorAttribute = 6;

// One line of text as it goes onto the screen: drawn cell by cell at the text cursor, and
// reported to the trace as a whole from the pel where it started.
class ScreenLine {
public:
    explicit ScreenLine(System& system) : system_(system) {}
    ScreenLine(const ScreenLine&) = delete;
    ScreenLine& operator=(const ScreenLine&) = delete;
    // Reports whatever is still pending, so a function's last line needs no explicit finish.
    ~ScreenLine() { finish(); }

    void put(std::uint8_t character) {
        // The start is noted before the first glyph moves the cursor. Code that moves the cursor
        // itself must call finish first, or the trace would place the later characters on the old
        // line.
        if (bytes_.empty()) {
            x_ = system_.text.x;
            y_ = system_.text.y;
        }
        bytes_.push_back(character);
        drawScreenGlyph(system_, character);
        system_.text.x += kCellPels;
    }
    // A count of zero or less draws nothing.
    void put(std::uint8_t character, int count) {
        for (int i = 0; i < count; ++i) put(character);
    }
    void put(std::span<const std::uint8_t> characters) {
        for (std::uint8_t c : characters) put(c);
    }
    // Reports the line drawn so far; the next character starts a new one.
    void finish() {
        if (bytes_.empty()) return;
        system_.machine.traceScreenText(x_, y_, bytes_);
        bytes_.clear();
    }

private:
    System& system_;
    std::vector<std::uint8_t> bytes_;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace

std::span<const std::uint8_t> textBytes(std::string_view text) {
    // Without a zero byte find gives npos, which min turns into the full size. The span points
    // into the caller's text and must not outlive it.
    const std::size_t end = std::min(text.find('\0'), text.size());
    return {reinterpret_cast<const std::uint8_t*>(text.data()), end};
}

int lineHeight(const System& system) {
    return system.fonts.lastHeight;
}

int menuFont(const DisplayState& display) {
    constexpr std::uint8_t kLastCgaMode = 0x06;  // modes 4 and 6
    return display.modeCode <= kLastCgaMode ? 1 : 0;
}

void setTextCursor(System& system, int x, int y, int leftMargin) {
    system.text.x = x;
    system.text.y = y;
    system.text.leftMargin = leftMargin;
}

void showText(System& system, std::string_view text) {
    ScreenLine line(system);
    for (std::uint8_t c : textBytes(text)) {
        switch (c) {
            case kCarriageReturn:
                line.finish();
                system.text.x = system.text.leftMargin;
                break;
            case kLineFeed:
                line.finish();
                system.text.y += lineHeight(system);
                break;
            case kTilde:
                line.put(kBlank, kTildeBlanks);
                break;
            default:
                line.put(c);
                break;
        }
    }
}

void showBox(System& system, std::string_view text) {
    const std::span<const std::uint8_t> bytes = textBytes(text);
    std::vector<std::span<const std::uint8_t>> lines;
    // "AB", line feed, "CDE" gives the runs 0 to 2 and 3 to 6. Empty text still gives one empty
    // line, and so does a line feed at the end.
    for (std::size_t start = 0;;) {
        const auto end = static_cast<std::size_t>(
            std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), kLineFeed) -
            bytes.begin());
        lines.push_back(bytes.subspan(start, end - start));
        if (end == bytes.size()) break;
        start = end + 1;
    }
    int width = 0;
    for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));

    const int leftX = system.text.x;
    ScreenLine line(system);
    // Rows return to the x where the box began, not to the cursor's left margin.
    auto nextLine = [&] {
        line.finish();
        system.text.x = leftX;
        system.text.y += lineHeight(system);
    };

    line.put(kTopLeft);
    line.put(kHorizontal, width + 2);
    line.put(kTopRight);
    nextLine();
    for (const auto& l : lines) {
        line.put(kVertical);
        line.put(kBlank);
        line.put(l);
        // With width 3, the line "AB" gets 3 + 1 − 2 = 2 blanks, making 7 cells with the frame, as
        // many as the top border's 1 + 5 + 1.
        line.put(kBlank, width + 1 - static_cast<int>(l.size()));
        line.put(kVertical);
        nextLine();
    }
    line.put(kBottomLeft);
    line.put(kHorizontal, width + 2);
    line.put(kBottomRight);
}

void drawChars(System& system, std::string_view text, int cells) {
    // A negative count would become a huge size in the cast below and let the whole text through.
    if (cells <= 0) return;
    const std::span<const std::uint8_t> bytes = textBytes(text);
    const std::size_t shown = std::min(bytes.size(), static_cast<std::size_t>(cells));
    ScreenLine line(system);
    line.put(bytes.first(shown));
    line.put(kBlank, cells - static_cast<int>(shown));
}

void drawBlanks(System& system, int cells) {
    ScreenLine line(system);
    line.put(kBlank, cells);
}

void invertCells(System& system, int cells) {
    const std::uint16_t attribute = system.settings.textAttribute();
    const int x = system.text.x;
    system.settings.setTextAttribute(kXorAttribute);
    {
        // The inner scope ends the line while the exclusive-or attribute is still set.
        ScreenLine line(system);
        line.put(kSolidBlock, cells);
    }
    system.settings.setTextAttribute(attribute);
    // With x back at the start, a second call with the same count covers the same cells and undoes
    // the first.
    system.text.x = x;
}

void drawScreenChar(System& system, std::uint8_t character) {
    ScreenLine line(system);
    line.put(character);
}

}  // namespace talven
