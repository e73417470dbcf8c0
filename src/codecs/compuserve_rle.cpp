/*
 * Turns run characters into a one-bit picture at the front of the I/O buffer. The geometry
 * rleReadHeader stores in system.codec sizes the picture in rleReadBody, so the header has to be
 * read first.
 */
#include "codecs/compuserve_rle.h"

#include <algorithm>

#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/stream_reading.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kFirstRun = 32;

struct RleGeometry {
    std::uint16_t rowBytes = 0;
    std::uint16_t rows = 0;
};

std::optional<RleGeometry> geometryOf(std::span<const std::uint8_t> head) {
    if (head.size() < 3 || head[0] != kEsc || head[1] != 'G') return std::nullopt;
    if (head[2] == 'H') return RleGeometry{32, 192};
    if (head[2] == 'M') return RleGeometry{16, 96};
    return std::nullopt;
}

}  // namespace

bool looksLikeCompuServeRle(std::span<const std::uint8_t> head) {
    return geometryOf(head).has_value();
}

bool rleReadHeader(System& system) {
    const std::optional<RleGeometry> g =
        geometryOf(std::span<const std::uint8_t>(headerBytes(system)).first(kRleHeaderBytes));
    if (!g) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = g->rowBytes;
    codec.fileRows = g->rows;
    codec.fileWidth = static_cast<std::uint16_t>(g->rowBytes * 8);
    return true;
}

std::optional<std::uint16_t> rleReadBody(System& system) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    const std::size_t bytes = std::size_t{system.codec.fileRowBytes} * system.codec.fileRows;
    // The picture has to end at or below kReadByteWindowStart; the larger geometry takes 32 × 192
    // = 6,144 bytes.
    if (io.size() < kReadByteWindowStart || bytes > kReadByteWindowStart) return std::nullopt;
    const std::span<std::uint8_t> picture = io.first(bytes);
    // Runs of clear pels only move `pel` on, and a picture that ends early leaves its tail
    // untouched, so both rely on this fill.
    std::fill(picture.begin(), picture.end(), std::uint8_t{0});
    const std::size_t pels = bytes * 8;

    FileInput in(system);
    std::size_t pel = 0;
    bool set = false;
    for (;;) {
        const std::optional<std::uint8_t> c = in.next();
        if (!c) break;
        if (*c == kEsc) {
            const std::optional<std::uint8_t> g = in.next();
            if (!g || *g != 'G') break;
            const std::optional<std::uint8_t> mode = in.next();
            if (!mode || *mode == 'N') break;
            // Position and colour stay as they are, so the alternation carries on across the
            // sequence.
            continue;
        }
        if (*c < kFirstRun) break;
        // A space is a run of no pels that still switches the colour. Runs are cut at the
        // picture's end. From pel 6 a set '$' (36) ends at 10: bits 0x02 and 0x01 of byte 0, then
        // 0x80 and 0x40 of byte 1.
        const std::size_t end = std::min(pels, pel + (*c - kFirstRun));
        if (set) {
            for (; pel < end; ++pel) {
                picture[pel / 8] = static_cast<std::uint8_t>(picture[pel / 8] | 0x80u >> pel % 8);
            }
        }
        pel = end;
        set = !set;
    }
    placeBytes(system, bytes);
    return std::nullopt;
}

}  // namespace talven
