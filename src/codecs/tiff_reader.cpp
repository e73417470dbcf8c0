#include <algorithm>
#include <array>
#include <span>

#include "codecs/contract/io_buffer.h"
#include "codecs/row_placer.h"
#include "codecs/tiff.h"
#include "codecs/tiff_header.h"
#include "codecs/tiff_rows.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Turns a stored row into page rows at the I/O buffer's start: the photometric inversion, the
// 4-bit samples split into planes (the most significant bit first), and the pels right of the
// width cleared. Returns the page bytes of the row.
std::size_t toPageRows(const TiffLayout& layout, std::span<std::uint8_t> io) {
    const std::size_t rowBytes = layout.rowBytes();
    const std::uint8_t flip = layout.invert ? 0xFF : 0x00;
    if (layout.bitsPerSample == 4) {
        const std::span<const std::uint8_t> stored =
            io.subspan(kTiffStoredRowStart, layout.storedRowBytes());
        for (std::size_t j = 0; j < rowBytes; ++j) {
            std::array<std::uint8_t, 4> planes{};
            for (std::size_t p = 0; p < 8; ++p) {
                const std::size_t pel = 8 * j + p;
                if (pel / 2 >= stored.size()) break;
                const unsigned sample = pel % 2 == 0 ? stored[pel / 2] >> 4 : stored[pel / 2] & 0xF;
                for (unsigned k = 0; k < 4; ++k) {
                    if ((sample >> (3 - k) & 1) != 0)
                        planes[k] |= static_cast<std::uint8_t>(0x80 >> p);
                }
            }
            for (unsigned k = 0; k < 4; ++k) io[k * rowBytes + j] = planes[k] ^ flip;
        }
    } else if (flip != 0) {
        for (std::size_t j = 0; j < rowBytes; ++j) io[j] ^= flip;
    }
    const unsigned rest = layout.widthPels % 8;
    if (rest != 0) {
        const auto keep = static_cast<std::uint8_t>(0xFF00 >> rest);
        for (unsigned k = 0; k < layout.planes(); ++k) io[k * rowBytes + rowBytes - 1] &= keep;
    }
    return rowBytes * layout.planes();
}

// Uncompressed strips of one bit per sample in the usual bit order: read straight into the
// I/O buffer as many rows at a time as it holds, turned into page rows in place and placed
// together. Reads what the row-by-row path reads: a strip's bytes up to its count (when
// known) or the end of the file, a row cut short completed with zero bits and the last one
// placed of its strip.
void readPlainStrips(System& system, const TiffLayout& layout, std::span<std::uint8_t> io) {
    RowPlacer placer(system);
    const std::size_t rowBytes = layout.rowBytes();
    const std::size_t chunkRows = io.size() / rowBytes;
    const std::uint8_t flip = layout.invert ? 0xFF : 0x00;
    const unsigned rest = layout.widthPels % 8;
    const auto keep = static_cast<std::uint8_t>(rest == 0 ? 0xFF : 0xFF00 >> rest);
    for (std::uint32_t strip = 0; strip < layout.strips; ++strip) {
        const std::uint32_t first = strip * layout.rowsPerStrip;
        if (!placer.moveTo(first)) break;
        const std::uint32_t offset = layout.offsets.at(strip);
        if (offset > 0x7FFFFFFFu || !seek(system, static_cast<std::int32_t>(offset))) continue;
        const std::uint32_t stripRows = std::min(layout.rowsPerStrip, layout.pictureRows - first);
        std::uint64_t left = std::uint64_t{stripRows} * rowBytes;
        // A count of 0 or 1 is not known (early writers put a placeholder there).
        const std::uint32_t count = layout.byteCounts.at(strip);
        if (count > 1) left = std::min<std::uint64_t>(left, count);
        while (left > 0) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunkRows * rowBytes, left));
            std::uint16_t got = 0;
            const bool full = readBlock(system, io.first(want), got);
            if (got == 0) break;
            const std::size_t rows = (std::size_t{got} + rowBytes - 1) / rowBytes;
            std::fill(io.begin() + got, io.begin() + static_cast<std::ptrdiff_t>(rows * rowBytes),
                      std::uint8_t{0});
            if (flip != 0) {
                for (std::size_t i = 0; i < rows * rowBytes; ++i) io[i] ^= flip;
            }
            if (keep != 0xFF) {
                for (std::size_t r = 1; r <= rows; ++r) io[r * rowBytes - 1] &= keep;
            }
            const RowPlacer::Placed placed = placer.place(rows * rowBytes);
            if (placed == RowPlacer::Placed::Aborted) return;
            if (placed == RowPlacer::Placed::Full || !full || got % rowBytes != 0) break;
            left -= got;
        }
    }
}

}  // namespace

bool tiffReadHeader(System& system) {
    const std::optional<TiffLayout> layout = readTiffLayout(system);
    if (!layout) return false;
    CodecState& codec = system.codec;
    codec.fileWidth = layout->widthPels;
    codec.fileRowBytes = layout->rowBytes();
    codec.fileRows = static_cast<std::uint16_t>(layout->pictureRows * layout->planes());
    return true;
}

// Reads strip by strip, each from its own offset and at its own rows, so that a strip cut
// short leaves a gap and not a shift. Always ends the read.
std::optional<std::uint16_t> tiffReadBody(System& system) {
    const std::optional<TiffLayout> layout = readTiffLayout(system);
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (!layout || io.size() < kInputWindowEnd) return std::nullopt;
    if (layout->compression == TiffCompression::Uncompressed && layout->bitsPerSample == 1 &&
        !layout->leastSignificantFirst) {
        readPlainStrips(system, *layout, io.first(kInputWindowEnd));
        return std::nullopt;
    }

    RowPlacer placer(system);
    StripInput input(io.subspan(kInputWindowStart, kInputWindowEnd - kInputWindowStart));
    StripRows rows(*layout);
    const bool fourBit = layout->bitsPerSample == 4;
    const std::span<std::uint8_t> stored =
        fourBit ? io.subspan(kTiffStoredRowStart, layout->storedRowBytes())
                : io.first(layout->rowBytes());
    for (std::uint32_t strip = 0; strip < layout->strips; ++strip) {
        const std::uint32_t first = strip * layout->rowsPerStrip;
        if (!placer.moveTo(first * layout->planes())) break;
        // A count of 0 or 1 is not known (early writers put a placeholder there).
        const std::uint32_t count = layout->byteCounts.at(strip);
        const std::optional<std::uint32_t> known =
            count > 1 ? std::optional<std::uint32_t>(count) : std::nullopt;
        if (!input.start(system, layout->offsets.at(strip), known, layout->leastSignificantFirst)) {
            continue;
        }
        rows.startStrip();
        const std::uint32_t stripRows = std::min(layout->rowsPerStrip, layout->pictureRows - first);
        for (std::uint32_t r = 0; r < stripRows; ++r) {
            const StripRows::Row row = rows.next(system, input, stored);
            if (!row.any) break;
            const RowPlacer::Placed placed = placer.place(toPageRows(*layout, io));
            if (placed == RowPlacer::Placed::Aborted) return std::nullopt;
            if (placed == RowPlacer::Placed::Full || !row.complete) break;
        }
    }
    return std::nullopt;
}

}  // namespace talven
