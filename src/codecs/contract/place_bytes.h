#pragma once
// Readers never address the page: they decode into the I/O buffer from offset 0 and hand over
// a byte count. placeBytes cuts that stream into file rows of fileRowBytes and lays them into
// the transfer window through the primary band cursor, dropping the bytes of each row that lie
// right of the window and every row below it. A reader may hand over any amount at a time.

#include <cstddef>
#include <cstdint>
#include <span>

namespace talven {

struct System;

// Places `count` bytes from the I/O buffer's start. Polls the keyboard first (Esc finishes
// the window: what was placed stays). Sets the window up on its first call. False when the
// window is finished, by its last row or by Esc; surplus bytes are then ignored.
bool placeBytes(System& system, std::size_t count);

// The same for bytes held anywhere else (the batch converter's PBM and PNG rows).
bool placeStream(System& system, std::span<const std::uint8_t> bytes);

}  // namespace talven
