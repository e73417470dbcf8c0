#pragma once
// Self-displaying pictures: a DOS program ("COM", registry entry 39) or a DOS device driver
// ("SYS", entry 40) that shows the picture behind it. The file is the GLANCE viewer image of
// the kind (src/viewer/), then two little-endian words, the bytes per row and the rows, then
// every row packed on its own with PackBits (Apple TN1023) in the page's sense: a set bit is
// a lit pel, nothing is inverted. The viewer reads these rows back from its own file.
//
// The handlers: comWriteHeader or sysWriteHeader, then selfDisplayWriteBody. Neither kind is
// read back.

#include <cstdint>

namespace talven {

struct System;

// Bytes in front of the rows: the viewer image and the two geometry words.
std::uint32_t comRowsOffset();
std::uint32_t sysRowsOffset();

bool comWriteHeader(System& system);
bool sysWriteHeader(System& system);
bool selfDisplayWriteBody(System& system);

}  // namespace talven
