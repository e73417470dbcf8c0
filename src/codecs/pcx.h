#pragma once
// ZSoft PC Paintbrush pictures (extensions PCX and PCC), as laid out in the PCX technical
// reference: a 128-byte little-endian header (manufacturer 10, version, encoding, bits per
// pel, the picture's corners, resolutions, a 16-entry palette of red, green and blue bytes,
// the plane count and the bytes per plane line), then every line's planes one after the other,
// run-length coded (coding/pcx_runs.h). Bytes go through unchanged: a set bit is a white pel in
// the file and in the page.
//
// Reading takes any bits per pel and any plane count: with one colour plane in use the planes
// of a line lie side by side in one page row; with colour planes in use each plane becomes a
// page row of its own and the file's palette is loaded into the display. Writing gives one bit
// per pel, the page rows of a line as its planes, and the palette of the display.

#include <array>
#include <cstdint>

namespace talven {

struct System;

inline constexpr std::uint16_t kPcxHeaderBytes = 128;

bool pcxReadHeader(System& system);
bool pcxWriteHeader(System& system);
bool pcxWriteBody(System& system);

// Palette conversions between the file's 8-bit red, green and blue and an EGA palette register
// (rgbRGB: primary bits red 0x04, green 0x02, blue 0x01; secondary red 0x20, green 0x10, blue
// 0x08). A component's top two bits give its level: 1 sets the secondary bit, 2 the primary, 3
// both. Written back, a component is 0 without its primary bit, 0x55 with the primary bit alone,
// 0xAA with both, and 0xFF with both when all three secondary bits are set.
std::uint8_t pcxRegisterFromColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::array<std::uint8_t, 3> pcxColourFromRegister(std::uint8_t value);

}  // namespace talven
