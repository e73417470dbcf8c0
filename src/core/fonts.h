#pragma once
// The five font slots. A slot is one byte of glyph height (0 = empty) followed by 256 glyphs
// of that many bytes, one byte per glyph row, most significant bit the leftmost pel, a set bit
// a lit pel. Slots 0 to 2 hold the built-in fonts at start-up: 8 × 14 heavy strokes, 8 × 8,
// and 8 × 14 thin strokes, all full code page 437 sets.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace talven {

inline constexpr int kFontSlots = 5;
inline constexpr int kMaxGlyphHeight = 255;

class FontSlot {
public:
    std::uint8_t height() const { return data_.empty() ? 0 : data_[0]; }
    bool empty() const { return height() == 0; }
    // The slot image: the height byte and the glyphs.
    std::span<const std::uint8_t> image() const { return data_; }
    // Glyph c's rows (height() bytes).
    std::span<const std::uint8_t> glyph(std::uint8_t c) const {
        const std::size_t h = height();
        return std::span<const std::uint8_t>(data_).subspan(1 + c * h, h);
    }
    // Loads an image of a height byte and 256 glyphs; false (slot unchanged) when the image
    // is shorter than its height byte asks for or the height is 0.
    bool load(std::span<const std::uint8_t> image);
    void clear() { data_.clear(); }

private:
    std::vector<std::uint8_t> data_;
};

struct Fonts {
    Fonts();  // slots 0-2 filled with the built-in fonts, 3 and 4 empty

    std::array<FontSlot, kFontSlots> slots;
    int currentFont = 0;
    int rememberedFont = 0;
    std::uint8_t renderScale = 1;  // textScale during TYPE, 1 otherwise
    std::uint8_t lastHeight = 14;  // glyph height of the last character drawn

    const FontSlot& current() const { return slots[static_cast<std::size_t>(currentFont)]; }
};

// The built-in font images (height byte and 256 glyphs).
std::span<const std::uint8_t> builtInFont(int slot);

}  // namespace talven
