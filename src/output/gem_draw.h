#pragma once
// GEM Draw metafiles (entry 48, "GEMDRAW"), written only, after the GEM VDI metafile layout of
// Digital Research's GEM programmer's guide: a header of 14 words (the file mark 0xFFFF, its
// length, version 1.01, raster coordinates, the picture's extents, a page of 190.5 mm square
// and the coordinate window 0 to 32,767), five attribute records (solid line type, width 1,
// square ends, colour 1, replace mode), then one two-point polyline per dark run of the range
// (the run tracer) with y counted down from the range's top row, and the end mark 0xFFFF.
// Every word is 16-bit little-endian.
//
// The extents are 0, 0, 8 × width and height; coordinates are signed words, so a range whose
// width in pels or height passes 32,767 is refused before anything is written (no range of a
// page comes near that).

namespace talven {

struct System;

inline constexpr unsigned kGemDrawHeaderBytes = 82;

bool gemDrawWriteHeader(System& system);
bool gemDrawWriteBody(System& system);

}  // namespace talven
