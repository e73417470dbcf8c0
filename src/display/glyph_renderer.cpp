#include "display/glyph_renderer.h"

#include <algorithm>
#include <array>

#include "core/system.h"

namespace talven {

namespace {

constexpr int kCellPels = 8;
constexpr std::uint16_t kAttributeCount = 8;

// The glyph buffer: the glyph's rows copied out of the current font.
struct Glyph {
    std::array<std::uint8_t, kMaxGlyphHeight> rows{};
    int height = 0;
};

// Copies the glyph and records its height as the line height of the text layout.
Glyph fetchGlyph(System& system, std::uint8_t character) {
    Fonts& fonts = system.fonts;
    // A slot number from anywhere but the font commands still names a real slot.
    const auto slot = static_cast<std::size_t>(std::clamp(fonts.currentFont, 0, kFontSlots - 1));
    const std::span<const std::uint8_t> rows = fonts.slots[slot].glyph(character);
    Glyph glyph;
    glyph.height = static_cast<int>(rows.size());
    std::copy(rows.begin(), rows.end(), glyph.rows.begin());
    fonts.lastHeight = static_cast<std::uint8_t>(glyph.height);
    return glyph;
}

// A scale or attribute from a hand-edited configuration file that no command produces is
// taken as the plain one.
std::uint8_t effectiveScale(std::uint8_t renderScale) {
    switch (renderScale) {
        case 0:
        case 1:
        case 2:
        case 4:
            return renderScale;
        default:
            return 1;
    }
}

std::uint16_t effectiveAttribute(std::uint16_t attribute) {
    return attribute < kAttributeCount ? attribute : 0;
}

// Output row k: HALF ORs two glyph rows into one, the larger scales repeat each glyph row.
std::uint8_t outputRow(const Glyph& glyph, std::uint8_t scale, int k) {
    const auto& rows = glyph.rows;
    switch (scale) {
        case 0:
            return static_cast<std::uint8_t>(rows[2 * static_cast<std::size_t>(k)] |
                                             rows[2 * static_cast<std::size_t>(k) + 1]);
        case 2:
            return rows[static_cast<std::size_t>(k / 2)];
        case 4:
            return rows[static_cast<std::size_t>(k / 4)];
        default:
            return rows[static_cast<std::size_t>(k)];
    }
}

// Where the eight pels of the cell fall: byte column `column` and the next one, shifted right
// by `shift` pels.
struct CellPlace {
    int column = 0;
    int shift = 0;

    explicit CellPlace(int pelX) {
        // Floor division, so that a cell partly left of pel 0 keeps its visible part.
        column = pelX >= 0 ? pelX / kCellPels : -((kCellPels - 1 - pelX) / kCellPels);
        shift = pelX - column * kCellPels;
    }
    // Part `half` (0 the left byte, 1 the right byte) of an 8-pel value placed in the cell.
    std::uint8_t part(std::uint8_t value, int half) const {
        const unsigned pair = static_cast<unsigned>(value) << (kCellPels - shift);
        return static_cast<std::uint8_t>(half == 0 ? pair >> 8 : pair & 0xFF);
    }
};

// One byte of pels p with glyph bits g placed in it; `mask` is the part of the cell in it.
std::uint8_t combine(std::uint8_t p, std::uint8_t g, std::uint8_t mask, std::uint16_t attribute) {
    if ((attribute & 1) != 0) g = static_cast<std::uint8_t>(~g & mask);
    switch (attribute >> 1) {
        case 0:  // replace: clear the cell, then set the glyph
            return static_cast<std::uint8_t>((p & ~mask) | g);
        case 1:  // OR
            return static_cast<std::uint8_t>(p | g);
        case 2:  // AND, inside the cell only
            return static_cast<std::uint8_t>(p & (g | ~mask));
        default:  // exclusive-or
            return static_cast<std::uint8_t>(p ^ g);
    }
}

// Applies one output row to a line of `lineBytes` bytes through `access(column, combine)`.
template <typename Access>
void applyRow(const CellPlace& cell, std::uint8_t bits, std::uint16_t attribute, int lineBytes,
              Access access) {
    for (int half = 0; half < 2; ++half) {
        const int column = cell.column + half;
        const std::uint8_t mask = cell.part(0xFF, half);
        if (mask == 0 || column < 0 || column >= lineBytes) continue;
        const std::uint8_t g = cell.part(bits, half);
        access(column, [&](std::uint8_t p) { return combine(p, g, mask, attribute); });
    }
}

}  // namespace

int scaledRows(int glyphHeight, std::uint8_t renderScale) {
    switch (effectiveScale(renderScale)) {
        case 0:
            return glyphHeight / 2;
        case 2:
            return glyphHeight * 2;
        case 4:
            return glyphHeight * 4;
        default:
            return glyphHeight;
    }
}

void drawGlyph(System& system, std::uint8_t character, int pelX, int row) {
    const Glyph glyph = fetchGlyph(system, character);
    const std::uint8_t scale = effectiveScale(system.fonts.renderScale);
    const std::uint16_t attribute = effectiveAttribute(system.settings.textAttribute());
    PageStore& page = system.page;
    const int rowBytes = page.rowBytes();
    if (rowBytes <= 0 || rowBytes > static_cast<int>(kBandBytes)) return;
    const auto bandRowsBytes =
        static_cast<std::uint32_t>(page.rowsPerBand()) * static_cast<std::uint32_t>(rowBytes);
    const int pageRows = page.pageRows;
    const CellPlace cell(pelX);

    std::uint8_t* band = nullptr;
    std::uint32_t offset = 0;
    const int rows = scaledRows(glyph.height, scale);
    for (int k = 0; k < rows; ++k) {
        const int r = row + k;
        if (r < 0) continue;
        if (r >= pageRows) break;
        if (band == nullptr) {
            page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
            band = page.mapPrimary();
            offset = static_cast<std::uint32_t>(r % page.rowsPerBand()) *
                     static_cast<std::uint32_t>(rowBytes);
        } else {
            offset += static_cast<std::uint32_t>(rowBytes);
            if (offset >= bandRowsBytes) {
                band = page.nextPrimary();
                offset = 0;
            }
        }
        std::uint8_t* line = band + offset;
        applyRow(cell, outputRow(glyph, scale, k), attribute, rowBytes,
                 [line](int column, auto&& f) { line[column] = f(line[column]); });
    }
}

void drawScreenGlyph(System& system, std::uint8_t character) {
    const Glyph glyph = fetchGlyph(system, character);
    const DisplayState& display = system.display;
    // No geometry, no screen to draw on (the adapter of the stored mode may be missing).
    if (!display.geometrySet) return;
    const std::uint8_t scale = effectiveScale(system.fonts.renderScale);
    const std::uint16_t attribute = effectiveAttribute(system.settings.textAttribute());
    platform::VideoCard& video = system.machine.video();
    const int lines = display.screenLines();
    const CellPlace cell(system.text.x);

    const int rows = scaledRows(glyph.height, scale);
    for (int k = 0; k < rows; ++k) {
        const int y = system.text.y + k;
        if (y < 0) continue;
        if (y >= lines) break;
        const ScreenAddress start = display.lineAddress(y);
        applyRow(cell, outputRow(glyph, scale, k), attribute, display.lineBytes,
                 [&](int column, auto&& f) {
                     const auto offset = static_cast<std::uint16_t>(start.offset + column);
                     video.write(start.segment, offset, f(video.read(start.segment, offset)));
                 });
    }
}

}  // namespace talven
