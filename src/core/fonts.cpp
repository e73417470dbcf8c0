/*
 * Checks a font image against its own height byte before a slot takes a copy, and fills the first
 * slots from the built-in tables.
 */
#include "core/fonts.h"

#include "core/font_data.inc"

namespace talven {

namespace {
constexpr std::size_t kGlyphCount = 256;
}  // namespace

bool FontSlot::load(std::span<const std::uint8_t> image) {
    if (image.empty() || image[0] == 0) return false;
    // Height 14 needs 1 + 256 × 14 = 3585 bytes; whatever follows them is not copied.
    const std::size_t bytes = 1 + kGlyphCount * image[0];
    if (image.size() < bytes) return false;
    data_.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(bytes));
    return true;
}

Fonts::Fonts() {
    for (int slot = 0; slot < 3; ++slot)
        slots[static_cast<std::size_t>(slot)].load(builtInFont(slot));
}

std::span<const std::uint8_t> builtInFont(int slot) {
    switch (slot) {
        case 0:
            return font_data::kBuiltInFontHeavy14;
        case 1:
            return font_data::kBuiltInFont8;
        case 2:
            return font_data::kBuiltInFontThin14;
        // load refuses an empty span, so the slot would stay as it was.
        default:
            return {};
    }
}

}  // namespace talven
