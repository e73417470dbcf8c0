#pragma once
// AutoCAD DXF drawings (entry 49, "ACAD DXF"), written only: an ENTITIES section of LINE
// entities on layer "0", one per dark run of the range (the run tracer), as group codes and
// values on lines of their own ended by CR LF, after the DXF reference of the AutoCAD manuals.
// A segment is 10/20 its first pel and y, 11/21 its last pel and y, with y counted upwards: the
// range's height for its top row, 1 for its last. The file ends with ENDSEC, EOF and a 0x1A.
//
// Coordinates stand in fields of four characters, right-aligned with blanks in front. DXF
// values are free-form text, so a number of five digits (a range more than 9,999 rows high) is
// written in full, wider than its field, and the line stays a valid value.

namespace talven {

struct System;

bool acadDxfWriteHeader(System& system);
bool acadDxfWriteBody(System& system);

}  // namespace talven
