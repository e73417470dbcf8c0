// The picture a monitor shows for the state of the virtual display adapter, at the native
// resolution of the picture in force. The EGA/VGA modes take their colours from the palette
// registers (64-colour rgbRGB values, or IRGB on 200-line timing, where the monitor reads bit
// 4 as intensity); the CGA-compatible cards from the colour-select port 3D9h; the one-bit
// modes of the Hercules, Genius and AMDEK cards are white on black.
//
// FIXME: the text modes show the cell background colours only; the virtual PC has no
// character generator, so no glyphs appear.

#include <algorithm>
#include <array>
#include <span>

#include "platform/video_state.h"

namespace talven::platform {

namespace {

// Colours are packed as 0xRRGGBB with the top byte zero, the layout fromRgbRGB builds with its
// shifts and kCgaColours is written in.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kMonoNormal = 0xAAAAAA;
// Distance between the starts of interleaved banks, not the bytes used in one: 100 lines of 80
// bytes fill 8000 of the 8192.
constexpr std::size_t kBankBytes = 8192;

// The 16 colours of a CGA (IRGB) monitor; colour 6 is brown, not dark yellow.
constexpr std::array<std::uint32_t, 16> kCgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Bits 0 to 2 are the strong blue, green and red (AAh each), bits 3 to 5 the weak ones (55h each),
// and bits 6 and 7 are ignored. The value 14h has strong red and weak green, giving AA5500h.
std::uint32_t fromRgbRGB(std::uint8_t v) {
    auto level = [v](int primary, int secondary) {
        return static_cast<std::uint32_t>(((v >> primary) & 1) * 0xAA +
                                          ((v >> secondary) & 1) * 0x55);
    };
    return (level(2, 5) << 16) | (level(1, 4) << 8) | level(0, 3);
}

// Bit 4 moves down to index bit 3; bits 3 and 5 are ignored. The value 14h becomes index 12, light
// red, where fromRgbRGB makes brown of the same byte.
std::uint32_t fromIrgb(std::uint8_t v) {
    return kCgaColours[(v & 0x07) | ((v & 0x10) != 0 ? 0x08 : 0x00)];
}

// The pixels start black, so a renderer that returns early or skips drawing still gives a complete
// picture of the right size. The aspect is that of the whole display, not of one pel: 640 × 200
// and 640 × 400 both pass 4:3.
RenderedFrame blankFrame(int width, int height, double aspect, std::uint32_t border) {
    RenderedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.displayAspect = aspect;
    frame.border = border;
    frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBlack);
    return frame;
}

// There is no range check: y must lie in 0 to height - 1. The pointer holds only while the pixel
// vector is not resized.
std::uint32_t* rowOf(RenderedFrame& frame, int y) {
    return frame.pixels.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
}

// Bytes past the end read as zero, so a geometry larger than its memory draws background there
// instead of reading out of bounds.
std::uint8_t byteAt(std::span<const std::uint8_t> memory, std::size_t index) {
    return index < memory.size() ? memory[index] : 0x00;
}

// One line of a one-bit picture, most significant bit the leftmost pel.
void drawBits(std::uint32_t* out, std::span<const std::uint8_t> memory, std::size_t offset,
              int pels, std::uint32_t foreground, std::uint32_t background) {
    for (int x = 0; x < pels; ++x) {
        // Pel 10 comes from byte 1, bit 5: 10 / 8 is 1 and 7 - 10 % 8 is 5.
        const std::uint8_t b = byteAt(memory, offset + static_cast<std::size_t>(x / 8));
        out[x] = ((b >> (7 - x % 8)) & 1) != 0 ? foreground : background;
    }
}

// A one-bit picture in interleaved 8 KB banks: line y lies in bank y mod banks.
void drawBanked(RenderedFrame& frame, std::span<const std::uint8_t> memory, int banks,
                std::uint32_t foreground, std::uint32_t background) {
    // Lines are packed with no gap, so the picture width also sets the stride: 720 pels give 90
    // bytes.
    const std::size_t lineBytes = static_cast<std::size_t>(frame.width) / 8;
    for (int y = 0; y < frame.height; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y % banks) * kBankBytes +
                                   static_cast<std::size_t>(y / banks) * lineBytes;
        drawBits(rowOf(frame, y), memory, offset, frame.width, foreground, background);
    }
}

// The four-colour mode: two bits a pel, two banks of 80-byte lines.
void drawCgaFour(RenderedFrame& frame, std::span<const std::uint8_t> memory,
                 const std::array<std::uint32_t, 4>& colours) {
    for (int y = 0; y < frame.height; ++y) {
        const std::size_t offset =
            static_cast<std::size_t>(y % 2) * kBankBytes + static_cast<std::size_t>(y / 2) * 80;
        std::uint32_t* out = rowOf(frame, y);
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t b = byteAt(memory, offset + static_cast<std::size_t>(x / 4));
            // The leftmost pel sits in the top two bits. Pel 5 is the second pel of byte 1, so the
            // shift is 4 and bits 5-4 choose the colour.
            out[x] = colours[(b >> (6 - 2 * (x % 4))) & 3];
        }
    }
}

void drawPlanar(RenderedFrame& frame, const PlanarMemory& planar, std::size_t lineBytes,
                const std::array<std::uint32_t, 16>& colours) {
    const std::array<std::span<const std::uint8_t>, 4> planes = {planar.plane(0), planar.plane(1),
                                                                 planar.plane(2), planar.plane(3)};
    for (int y = 0; y < frame.height; ++y) {
        std::uint32_t* out = rowOf(frame, y);
        const std::size_t start = static_cast<std::size_t>(y) * lineBytes;
        // Whole bytes only: if the width were not a multiple of 8, the pels left over would keep
        // the black of blankFrame.
        for (int column = 0; column < frame.width / 8; ++column) {
            const std::size_t index = start + static_cast<std::size_t>(column);
            std::array<std::uint8_t, 4> bytes{};
            // The four plane bytes are fetched once for eight pels, and the loop below takes one
            // bit of each per pel.
            for (std::size_t p = 0; p < 4; ++p) bytes[p] = byteAt(planes[p], index);
            for (int bitPos = 0; bitPos < 8; ++bitPos) {
                const int shift = 7 - bitPos;
                unsigned value = 0;
                // Plane p supplies bit p of the colour number: a pel set in planes 0 and 2 only
                // has value 5.
                for (unsigned p = 0; p < 4; ++p) value |= ((bytes[p] >> shift) & 1u) << p;
                out[column * 8 + bitPos] = colours[value];
            }
        }
    }
}

// Text: cells of character and attribute bytes; each cell shows its background colour.
template <typename Background>
void drawTextCells(RenderedFrame& frame, std::span<const std::uint8_t> memory, int columns,
                   int rows, Background background) {
    // The divisions assume that columns and rows are not zero and not larger than the frame, or
    // the cell size becomes zero and the loop divides by it. A 720 × 350 frame of 80 × 25 gives
    // cells of 9 × 14.
    const int cellWidth = frame.width / columns;
    const int cellHeight = frame.height / rows;
    for (int y = 0; y < frame.height; ++y) {
        std::uint32_t* out = rowOf(frame, y);
        for (int x = 0; x < frame.width; ++x) {
            const auto cell =
                static_cast<std::size_t>(y / cellHeight) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(x / cellWidth);
            // Characters lie at even bytes, attributes at odd ones. With 8 × 8 cells and 80
            // columns, pel (20, 9) is in row 1, column 2: cell 82, attribute at byte 165.
            out[x] = background(byteAt(memory, cell * 2 + 1));
        }
    }
}

RenderedFrame renderEgaClass(const VideoState& state) {
    const ModeInfo& mode = state.mode;
    // The border goes through the same decoding as the palette, so both follow the timing of the
    // mode.
    auto colourOf = [&mode](std::uint8_t v) { return mode.lines200 ? fromIrgb(v) : fromRgbRGB(v); };
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = colourOf(state.palette[i]);
    RenderedFrame frame = blankFrame(mode.width, mode.height, 4.0 / 3.0, colourOf(state.overscan));
    switch (mode.layout) {
        case Layout::Planar:
            drawPlanar(frame, state.planar, mode.lineBytes(), colours);
            break;
        case Layout::CgaFour:
            drawCgaFour(frame, state.plain, {colours[0], colours[1], colours[2], colours[3]});
            break;
        case Layout::TwoColour:
            drawBanked(frame, state.plain, mode.banks, colours[1], colours[0]);
            break;
        case Layout::Text:
            // Monochrome text bypasses the palette: only an attribute with all three background
            // bits set, such as 70h, shows a lit cell; 07h stays black.
            if (mode.monochrome) {
                drawTextCells(frame, state.plain, mode.columns, 25, [](std::uint8_t a) {
                    return (a & 0x70) == 0x70 ? kMonoNormal : kBlack;
                });
            } else {
                // Only bits 4-6 select the background. Attribute 9Fh uses colours[1], as bit 7 is
                // masked off.
                drawTextCells(frame, state.plain, mode.columns, 25,
                              [&colours](std::uint8_t a) { return colours[(a >> 4) & 7]; });
            }
            break;
    }
    return frame;
}

RenderedFrame renderCga(const VideoState& state) {
    const std::uint8_t control = state.cgaModeControl;
    const std::uint8_t select = state.cgaColourSelect;
    // The low four bits serve three purposes: the border in text, the foreground in 640-pel
    // graphics, and both background and border in 320-pel graphics.
    const std::uint32_t selected = kCgaColours[select & 0x0F];
    RenderedFrame frame;
    if ((control & kCgaGraphics) == 0) {
        const int columns = (control & 0x01) != 0 ? 80 : 40;
        frame = blankFrame(columns * 8, 200, 4.0 / 3.0, selected);
        if ((control & kCgaVideoOn) != 0) {
            drawTextCells(frame, state.plain, columns, 25,
                          [](std::uint8_t a) { return kCgaColours[(a >> 4) & 7]; });
        }
    } else if ((control & kCgaHighRes) != 0) {
        // In 640-pel graphics the colour select gives the foreground; the background is black.
        const bool fourHundred =
            state.adapter == Adapter::Att && (state.attModeControl2 & 0x01) != 0;
        frame = blankFrame(640, fourHundred ? 400 : 200, 4.0 / 3.0, kBlack);
        if ((control & kCgaVideoOn) != 0)
            drawBanked(frame, state.plain, fourHundred ? 4 : 2, selected, kBlack);
    } else {
        // The base indexes are all below 8, so ORing in 8 picks the bright version. A select value
        // of 30h gives 11, 13 and 15 over a black background.
        const unsigned intensity = (select & 0x10) != 0 ? 8 : 0;
        std::array<unsigned, 3> indexes = (select & 0x20) != 0 ? std::array<unsigned, 3>{3, 5, 7}
                                                               : std::array<unsigned, 3>{2, 4, 6};
        // This comes after the choice by bit 5 and overrides it, while the intensity bit still
        // applies.
        if ((control & kCgaMonoColour) != 0) indexes = {3, 4, 7};
        const std::array<std::uint32_t, 4> colours = {selected, kCgaColours[indexes[0] | intensity],
                                                      kCgaColours[indexes[1] | intensity],
                                                      kCgaColours[indexes[2] | intensity]};
        frame = blankFrame(320, 200, 4.0 / 3.0, selected);
        if ((control & kCgaVideoOn) != 0) drawCgaFour(frame, state.plain, colours);
    }
    // With video off the branches above skipped drawing, so the pixels are already black; the
    // border was set from the colour select and has to be cleared here.
    if ((control & kCgaVideoOn) == 0) frame.border = kBlack;
    return frame;
}

RenderedFrame renderHercules(const VideoState& state) {
    const bool videoOn = (state.hercModeControl & kHercVideoOn) != 0;
    // Both ports must agree. If the configuration port withholds permission, the card shows text
    // even with the graphics bit set.
    const bool graphics = (state.hercModeControl & kHercGraphics) != 0 &&
                          (state.hercConfig & kHercAllowGraphics) != 0;
    if (!graphics) {
        RenderedFrame frame = blankFrame(720, 350, 4.0 / 3.0, kBlack);
        if (videoOn) {
            drawTextCells(frame, state.plain, 80, 25,
                          [](std::uint8_t a) { return (a & 0x70) == 0x70 ? kMonoNormal : kBlack; });
        }
        return frame;
    }
    // The 6845 counts character clocks of two bytes (16 pels) and rows of (R9 + 1) scan lines,
    // one scan line per 8 KB bank.
    const int width = state.hercCrtc[1] * 16;
    // R1 = 45, R6 = 87 and R9 = 3 give 720 pels by 87 * 4 = 348 lines.
    const int linesPerRow = (state.hercCrtc[9] & 0x1F) + 1;
    const int height = state.hercCrtc[6] * linesPerRow;
    // The check precedes the allocation, since 8-bit registers could ask for 4080 × 8160 pels.
    // More than four lines per row would need more banks than a 32 KB page holds.
    if (width == 0 || width > 1024 || height == 0 || height > 1024 || linesPerRow > 4) {
        // A monitor cannot follow such timing: no picture.
        return blankFrame(720, 348, 4.0 / 3.0, kBlack);
    }
    RenderedFrame frame = blankFrame(width, height, 4.0 / 3.0, kBlack);
    const bool pageOne =
        (state.hercModeControl & kHercPageOne) != 0 && (state.hercConfig & kHercAllowPageOne) != 0;
    // subspan does not check its range, so plain must hold 64 KB when the second page is chosen,
    // 32 KB otherwise.
    const auto memory =
        std::span<const std::uint8_t>(state.plain).subspan(pageOne ? 32768 : 0, 32768);
    if (videoOn) drawBanked(frame, memory, linesPerRow, kWhite, kBlack);
    return frame;
}

// The Genius full-page display: 512 lines of 91 bytes from A000h, then 496 from B800h.
RenderedFrame renderGenius(const VideoState& state) {
    constexpr int kLineBytes = 91;
    constexpr int kUpperLines = 512;
    RenderedFrame frame = blankFrame(kLineBytes * 8, 1008, 3.0 / 4.0, kBlack);
    // This display is gated by the CGA-style port; the text page uses its own mode-control
    // register instead.
    if ((state.cgaModeControl & kCgaVideoOn) == 0) return frame;
    for (int y = 0; y < frame.height; ++y) {
        const bool upper = y < kUpperLines;
        const std::span<const std::uint8_t> memory = upper ? state.extended : state.plain;
        const auto offset = static_cast<std::size_t>(upper ? y : y - kUpperLines) * kLineBytes;
        drawBits(rowOf(frame, y), memory, offset, frame.width, kWhite, kBlack);
    }
    return frame;
}

RenderedFrame renderGeniusText(const VideoState& state) {
    RenderedFrame frame = blankFrame(720, 350, 4.0 / 3.0, kBlack);
    if ((state.geniusMonoControl & kHercVideoOn) != 0) {
        // The text page starts 64 KB into extended, which must therefore hold at least
        // kMonoTextBytes more. The 2000 cells use 4000 of those 4096 bytes.
        drawTextCells(frame, std::span<const std::uint8_t>(state.geniusText(), kMonoTextBytes), 80,
                      25, [](std::uint8_t a) { return (a & 0x70) == 0x70 ? kMonoNormal : kBlack; });
    }
    return frame;
}

// The AMDEK picture: 640 × 400 from the first field, or 1280 × 800 with the even lines from
// the first field and the odd lines from the second.
RenderedFrame renderAmdek(const VideoState& state) {
    const bool twoField = (state.amdekControl & kAmdekTwoField) != 0;
    RenderedFrame frame = twoField ? blankFrame(1280, 800, 4.0 / 3.0, kBlack)
                                   : blankFrame(640, 400, 4.0 / 3.0, kBlack);
    if ((state.amdekControl & kAmdekVideoOn) == 0) return frame;
    const std::span<const std::uint8_t> fields = state.extended;
    const std::size_t lineBytes = static_cast<std::size_t>(frame.width) / 8;
    for (int y = 0; y < frame.height; ++y) {
        const std::size_t field = twoField ? static_cast<std::size_t>(y % 2) : 0;
        const std::size_t line =
            twoField ? static_cast<std::size_t>(y / 2) : static_cast<std::size_t>(y);
        // The field span must lie inside extended, so the two-field picture needs 128 KB there.
        drawBits(rowOf(frame, y), fields.subspan(field * kPlainBytes, kPlainBytes),
                 line * lineBytes, frame.width, kWhite, kBlack);
    }
    return frame;
}

}  // namespace

// Reads state that other units change, so the caller must hold the card's mutex for the whole
// call.
RenderedFrame renderPicture(const VideoState& state) {
    switch (state.adapter) {
        case Adapter::Vga:
        case Adapter::Ega:
            return renderEgaClass(state);
        case Adapter::Hercules:
            return renderHercules(state);
        case Adapter::Genius:
            // The full page takes precedence over the BIOS mode, which matters only once that bit
            // is clear.
            if ((state.geniusControl & kGeniusFullPage) != 0) return renderGenius(state);
            return state.mode.monochrome ? renderGeniusText(state) : renderCga(state);
        case Adapter::Amdek:
            return (state.amdekControl & kAmdekHighRes) != 0 ? renderAmdek(state)
                                                             : renderCga(state);
        default:
            return renderCga(state);
    }
}

}  // namespace talven::platform
