#include "codecs/contract/decode_loop.h"

#include <algorithm>
#include <cstring>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Unread input is moved to the window's start once the position has passed this much of it.
constexpr std::size_t kRefillAfter = 3072;

// Unread input lies from position up to end, and new file bytes are added at end.
struct InputWindow {
    std::span<std::uint8_t> bytes;
    std::size_t position = 0;
    std::size_t end = 0;
    bool fileEnded = false;

    // Reads from the file behind the unread bytes up to the window's end.
    void fill(System& system) {
        if (fileEnded || end == bytes.size()) return;
        std::uint16_t count = 0;
        // A failed read only marks the end of the file; the bytes it did deliver still count.
        if (!readBlock(system, bytes.subspan(end), count)) fileEnded = true;
        end += count;
    }
};

}  // namespace

void decodeLoop(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() < kInputWindowEnd || !system.codec.rowDecoder) return;
    InputWindow in;
    in.bytes = io.subspan(kInputWindowStart, kInputWindowEnd - kInputWindowStart);
    in.fill(system);
    if (in.end == 0) return;

    const RowDecoder& decoder = system.codec.rowDecoder;
    const std::span<std::uint8_t> output = io.first(kDecodeOutputLimit);
    for (std::uint16_t row = 0; row < system.codec.fileRows; ++row) {
        RowStream stream;
        stream.input =
            std::span<const std::uint8_t>(in.bytes).subspan(in.position, in.end - in.position);
        stream.output = output;
        stream.fileRowBytes = system.codec.fileRowBytes;
        const bool ok = decoder(system, stream);
        in.position += std::min(stream.consumed, stream.input.size());
        const std::size_t produced = std::min(stream.produced, output.size());
        if (!ok) {
            if (produced != 0) placeBytes(system, produced);
            return;
        }
        if (produced == 0 || !placeBytes(system, produced)) return;

        // Used-up data does not end the loop: a decoder may still hold output for the next rows
        // (a GEM line that stands a hundred times), and says when it has none.
        if (in.position >= kRefillAfter) {
            const std::size_t unread = in.end - in.position;
            std::memmove(in.bytes.data(), in.bytes.data() + in.position, unread);
            in.position = 0;
            in.end = unread;
            in.fill(system);
            if (in.end == 0) return;
        }
    }
}

}  // namespace talven
