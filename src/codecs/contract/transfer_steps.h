#pragma once
// What the file commands do around a format's handlers once the file is open: the reading
// steps (header, then the data loop through placeBytes or decodeLoop) and the writing steps
// (header, window, body). The batch converter runs the same steps.

namespace talven {

struct System;
struct FormatEntry;

// Reads the entry's headerSize bytes into headerBuffer and runs its readHeader (with any
// row decoder cleared first). False is the header error: the file is too short for the header,
// or the format does not accept it.
bool readFileHeader(System& system, const FormatEntry& entry);

// The data loop: the transfer window starts afresh, then the installed row decoder runs
// through decodeLoop, or readBody is called and its bytes placed until it returns nothing, a
// count of 0, or placement reports the window finished (or Esc).
void readFileBody(System& system, const FormatEntry& entry);

// writeHeader, the transfer window set up from the geometry it fixed, then writeBody once.
// False when a handler failed (or the entry has none).
bool writeFileBody(System& system, const FormatEntry& entry);

}  // namespace talven
