/*
 * Moves rows between file and page unchanged, in chunks through the start of the I/O buffer.
 * Reading relies on placeBytes to cut chunks into rows; writing takes batches from fetchRows.
 */
#include "codecs/contract/uncompressed.h"

#include <algorithm>
#include <cstring>

#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

std::optional<std::uint16_t> readUncompressed(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (io.size() < kUncompressedChunk) return std::nullopt;
    const std::size_t rowBytes = system.codec.fileRowBytes;
    if (rowBytes == 0) return std::nullopt;
    const std::size_t rowsPerChunk = kUncompressedChunk / rowBytes;
    // 80-byte rows give 204 rows, 16,320 bytes; a 20,000-byte row gives 0, so pieces of 16,384 are
    // used.
    const std::size_t chunk = rowsPerChunk == 0 ? kUncompressedChunk : rowsPerChunk * rowBytes;
    const std::size_t total = std::size_t{system.codec.fileRows} * rowBytes;

    for (std::size_t done = 0; done < total;) {
        const std::size_t want = std::min(chunk, total - done);
        std::uint16_t count = 0;
        const bool full = readBlock(system, io.first(want), count);
        if (count == 0) break;
        // Without this, bytes of the previous chunk would be placed as picture data.
        if (!full) std::memset(io.data() + count, 0, kUncompressedChunk - count);
        if (!placeBytes(system, want)) break;
        done += want;
    }
    return std::nullopt;
}

bool writeUncompressed(System& system) {
    const std::span<const std::uint8_t> io = ioBuffer(system);
    while (const std::optional<std::uint16_t> count = fetchRows(system)) {
        for (std::size_t pos = 0; pos < *count;) {
            // A batch can exceed one write: fifteen 1,100-byte rows make 16,500 bytes, written as
            // 16,384 and 116.
            const std::size_t n = std::min<std::size_t>(kUncompressedChunk, *count - pos);
            if (!writeBlock(system, io.subspan(pos, n))) return false;
            pos += n;
        }
    }
    // Esc also ends the loop and arrives here; codec.aborted is then set.
    return true;
}

}  // namespace talven
