#pragma once
// Typing with an HP soft font: READ with the "HP SOFT FONT" choice (registry entry 29, "Type
// to screen with HP Soft font"). The header handler accepts a file that opens with a font
// descriptor and gives its cell as the file's geometry (the information panel shows it); the
// body handler is the typing itself. The pointer runs in its soft-font mode with an outline of
// the cell at it; a space moves it by the font's pitch, Backspace back by the last advance, and
// any other character is looked up in the file and its raster exclusive-ored into the page
// with the cell's top-left at the pointer, after which the pointer moves by the character's
// own advance. Esc ends the typing and the read.
//
// The raster goes into the page through the transfer window of the character cell, cut to the
// page, so that no file can reach a pel outside it. It is not handed to placeBytes: that polls
// the keyboard as a file transfer does and would take the next key the user typed ahead (an
// Esc among them) for itself.

#include <cstdint>
#include <optional>

#include "core/file_access.h"
#include "draw/soft_font.h"

namespace talven {

struct System;
struct KeyEvent;

bool softFontReadHeader(System& system);
std::optional<std::uint16_t> softFontReadBody(System& system);

// The hooks of PointerMode::SoftFont. Every key that reaches the hook ends the pointer loop, so
// that the typing, which holds the font, handles it; after a move the outline follows the
// pointer (its size is the file geometry, fileRowBytes by fileRows).
bool softFontKeyHook(System& system, const KeyEvent& key);
void softFontAfterMove(System& system);

// The current file as a soft font, read through readByte. It starts at `offset`, the place
// the file stands at.
class SoftFontFile final : public SoftFontSource {
public:
    SoftFontFile(System& system, std::uint32_t offset) : system_(system), offset_(offset) {}
    std::optional<std::uint8_t> next() override;
    bool seekTo(std::uint32_t offset) override;
    std::uint32_t offset() const override { return offset_; }

private:
    System& system_;
    ByteWindow window_;
    std::uint32_t offset_ = 0;
    // The file offset of the window's first byte, once a read has filled it.
    std::uint32_t windowFrom_ = 0;
    bool windowValid_ = false;
};

// Looks character `code` up from the source's place on and exclusive-ors its raster into the
// page, the cell's top-left at page pel `pel` and row `row`; the source is left after the
// character's data. The advance in pels, or nothing when the font has no such character.
std::optional<int> typeSoftFontCharacter(System& system, const SoftFontHeader& header,
                                         SoftFontSource& source, std::uint8_t code,
                                         std::int32_t pel, std::int32_t row);

// The outline of `bytes` × 8 pels by `rows` lines with its top-left at the pointer, drawn on
// the screen by exclusive-or; what lies off the screen is left out.
void drawSoftFontOutline(System& system, int bytes, int rows);

}  // namespace talven
