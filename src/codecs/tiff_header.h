#pragma once
// The TIFF file header and first image file directory (TIFF 6.0 sections 2 to 8), read and
// checked into the layout the strip reader works from. Both handlers of a read call it: the
// header handler for the geometry, the body handler again for the strips, so nothing is kept
// between them but the file.
//
// The header is the byte order ("II" little-endian, "MM" big-endian), 42 and the offset of the
// first directory; a directory is a count and 12-byte entries (tag, field type, value count,
// the value itself when it fits in 4 bytes, else its offset), all in the file's byte order.
// An entry's value is taken by its field type: BYTE its first byte, SHORT and LONG their
// number, any other type 0. Tags 260, 261, 275, 276, 294, 295, 298 and 299 end the directory
// (what came before them is kept); other tags the reader has no use for are passed over.
//
// What the reader takes: 1 or 4 bits per sample, one sample per pel; compression 1 and 32771
// (uncompressed), 2 (fax code on byte boundaries), 3 (one- or two-dimensional fax code, not
// its uncompressed mode), 4 (Group 4 fax code), 5 (LZW without a predictor) and 32773
// (PackBits). Anything else, a geometry that does not fit the reader's
// buffers, or strip tables that cannot be read, refuses the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codecs/tiff_fax.h"

namespace talven {

struct System;

enum class TiffCompression : std::uint8_t { Uncompressed, PackBits, Lzw, Fax };

// StripOffsets or StripByteCounts as they stand in the file: SHORT or LONG numbers.
struct TiffStripTable {
    std::span<const std::uint8_t> bytes;
    std::uint32_t count = 0;
    std::uint8_t fieldBytes = 4;
    bool bigEndian = false;

    // Entry i; 0 past the table's end.
    std::uint32_t at(std::uint32_t i) const;
};

struct TiffLayout {
    std::uint16_t widthPels = 0;
    std::uint16_t pictureRows = 0;
    std::uint8_t bitsPerSample = 1;  // 1, or 4 (four bit planes per picture row)
    TiffCompression compression = TiffCompression::Uncompressed;
    FaxLayout faxLayout = FaxLayout::ByteAlignedRows;
    // The stored bits are inverted into the page: PhotometricInterpretation 0 (WhiteIsZero),
    // or, without that tag, the default of the compression (PackBits and fax code).
    bool invert = false;
    bool leastSignificantFirst = false;  // FillOrder 2
    std::uint32_t rowsPerStrip = 0;      // 1 to pictureRows
    std::uint32_t strips = 0;            // strips to read (at most the offsets in the table)
    TiffStripTable offsets;
    TiffStripTable byteCounts;  // may be empty: the counts are not known

    // Bytes of one stored row, and page bytes of one row of one plane.
    std::uint32_t storedRowBytes() const {
        return (std::uint32_t{widthPels} * bitsPerSample + 7) / 8;
    }
    std::uint16_t rowBytes() const { return static_cast<std::uint16_t>((widthPels + 7u) / 8); }
    std::uint8_t planes() const { return bitsPerSample; }
};

// Where a stored row of 4-bit data is decoded before it is split into planes at offset 0 of
// the I/O buffer; the planes of a row must fit below it, the stored row above it below the
// strip input window.
inline constexpr std::size_t kTiffStoredRowStart = 12288;

// Reads and checks the header and the directory from the current file, and the strip tables
// into the scratch area in front of the I/O buffer (8,192 bytes for each table: at most 2,048
// LONG or 4,096 SHORT strips). Nothing when the file is refused.
std::optional<TiffLayout> readTiffLayout(System& system);

}  // namespace talven
