#pragma once
// The plain row readers and writers that many formats share: file rows stored one after the
// other as they are, in the page's sense or already turned into it by the caller.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

// A readBody: reads chunks of as many whole rows as fit in 16,384 bytes (a row longer than
// that goes in 16,384-byte pieces) and places each one; a short read is filled up with zero
// bytes to the chunk's end and placed, and the read ends at the next read that finds nothing.
// Always ends the read (returns nothing) when it is done.
std::optional<std::uint16_t> readUncompressed(System& system);

// A writeBody: fetches rows and writes them as they are, at most 16,384 bytes per write. False
// when a write fails (the disk is full); the file keeps what was written.
bool writeUncompressed(System& system);

}  // namespace talven
