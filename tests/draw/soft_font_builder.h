#pragma once
// HP PCL bitmap soft fonts made in the tests from the published PCL 5 format: the font
// header ESC ")s64W" with its 64-byte descriptor, then for every character ESC "*c#E" and
// ESC "(s#W" with the 16-byte character descriptor (format 4, class 1) and the raster, rows of
// whole bytes, most significant bit leftmost. All words big-endian.

#include <cstdint>
#include <string>
#include <vector>

namespace talven::test {

using FontBytes = std::vector<std::uint8_t>;

struct SoftGlyph {
    std::uint8_t code = 'A';
    std::int16_t leftOffset = 0;
    std::int16_t topOffset = 0;
    std::uint16_t width = 8;
    std::uint16_t height = 0;
    std::uint16_t deltaX = 0;  // quarter pels
    FontBytes raster;          // height rows of (width + 7) / 8 bytes
};

struct SoftFontPlan {
    std::uint16_t baseline = 0;
    std::uint16_t cellWidth = 0;
    std::uint16_t cellHeight = 0;
    std::uint16_t pitch = 0;  // quarter pels
    std::vector<SoftGlyph> glyphs;
};

inline void putWord(FontBytes& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

// ESC, the group ("*c", "(s", ")s"), the decimal value and the parameter letter.
inline void putSequence(FontBytes& out, const std::string& group, std::uint32_t value,
                        char letter) {
    out.push_back(0x1B);
    const std::string text = group + std::to_string(value) + letter;
    out.insert(out.end(), text.begin(), text.end());
}

// The 64-byte font descriptor.
inline FontBytes fontDescriptor(const SoftFontPlan& plan) {
    FontBytes d;
    putWord(d, 64);              // descriptor size
    d.push_back(0);              // header format: bitmap
    d.push_back(2);              // font type: 8 bit
    putWord(d, 0);               // reserved
    putWord(d, plan.baseline);   // baseline position
    putWord(d, plan.cellWidth);  // cell width
    putWord(d, plan.cellHeight);
    d.push_back(0);                                               // orientation: portrait
    d.push_back(1);                                               // spacing: proportional
    putWord(d, 277);                                              // symbol set 8U
    putWord(d, plan.pitch);                                       // pitch
    putWord(d, static_cast<std::uint16_t>(plan.cellHeight * 4));  // height
    putWord(d, static_cast<std::uint16_t>(plan.cellHeight * 2));  // x-height
    while (d.size() < 48) d.push_back(0);  // width type, style, weight, typeface and more
    const std::string name = "TEST FONT       ";
    d.insert(d.end(), name.begin(), name.end());
    return d;
}

// One character: ESC *c#E, ESC (s#W and its data; `dataBytes` other than 0 claims a length
// of its own for the data.
inline void putCharacter(FontBytes& out, const SoftGlyph& g, std::uint32_t dataBytes = 0) {
    putSequence(out, "*c", g.code, 'E');
    const auto m = static_cast<std::uint32_t>(16 + g.raster.size());
    putSequence(out, "(s", dataBytes != 0 ? dataBytes : m, 'W');
    out.push_back(4);   // format: LaserJet
    out.push_back(0);   // no continuation
    out.push_back(14);  // descriptor size
    out.push_back(1);   // class: bitmap
    out.push_back(0);   // orientation
    out.push_back(0);   // reserved
    putWord(out, static_cast<std::uint16_t>(g.leftOffset));
    putWord(out, static_cast<std::uint16_t>(g.topOffset));
    putWord(out, g.width);
    putWord(out, g.height);
    putWord(out, g.deltaX);
    out.insert(out.end(), g.raster.begin(), g.raster.end());
}

inline FontBytes buildSoftFont(const SoftFontPlan& plan) {
    FontBytes out;
    const FontBytes descriptor = fontDescriptor(plan);
    putSequence(out, ")s", static_cast<std::uint32_t>(descriptor.size()), 'W');
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    putSequence(out, "*c", 7, 'D');  // a font ID between header and characters is passed over
    for (const SoftGlyph& g : plan.glyphs) putCharacter(out, g);
    return out;
}

// A raster of `rows` rows of `rowBytes` bytes in which every row differs from its neighbours
// and every byte from its neighbour, so that a row or byte placed wrongly shows.
inline FontBytes distinctRaster(int rows, int rowBytes, int seed) {
    FontBytes r;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < rowBytes; ++x)
            r.push_back(static_cast<std::uint8_t>((seed * 53 + y * 29 + x * 101) ^ 0xA5));
    }
    return r;
}

}  // namespace talven::test
