#pragma once
// Row decoders: readers whose data is a stream of codes read the file through one input
// window and decode a row's worth per call; decodeLoop reads, refills and places.

#include <cstddef>
#include <cstdint>
#include <span>

namespace talven {

struct System;

// What one row decoder call works on: the unread part of the input window and the room for
// its output (the I/O buffer from offset 0, below the input window). The decoder takes input
// from the front of `input` and counts it in `consumed`; it writes from the start of `output`
// and counts it in `produced`. One call decodes at least one code and may stop at any code
// boundary before, at or after one row's worth of output.
struct RowStream {
    std::span<const std::uint8_t> input;
    std::size_t consumed = 0;
    std::span<std::uint8_t> output;
    std::size_t produced = 0;
    std::uint16_t fileRowBytes = 0;

    std::span<const std::uint8_t> unread() const { return input.subspan(consumed); }
    std::span<std::uint8_t> room() const { return output.subspan(produced); }
};

// Runs the installed row decoder once for each of fileRows rows and places each call's output.
// The input window is filled from the file at the start and topped up after a row once the
// decoder has used 3,072 bytes of it. The read ends when the decoder fails (its output is still
// placed), decodes nothing, the data is used up, or placeBytes reports the window finished.
void decodeLoop(System& system);

}  // namespace talven
