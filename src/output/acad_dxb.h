#pragma once
// AutoCAD binary drawing interchange files (entry 50, "ACAD DXB"), written only: the DXB 1.0
// sentinel "AutoCAD DXB 1.0" CR LF 0x1A 0x00, then one line record per dark run of the range
// (the run tracer): the record type 1 and four 16-bit little-endian integers, first pel, y,
// last pel, y, with y counted upwards (the range's height for its top row, 1 for its last).
// Two zero bytes end the file.
//
// DXB integers are signed 16-bit, so a range whose last pel or height passes 32,767 is refused
// before anything is written; no range of a page comes near that.

namespace talven {

struct System;

bool acadDxbWriteHeader(System& system);
bool acadDxbWriteBody(System& system);

}  // namespace talven
