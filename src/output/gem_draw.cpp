/*
 * Builds the file in two steps that share the codec's geometry. The header step sets that
 * geometry, checks it and patches the extents into a copy of the constant header. The body step
 * hands `polyline` to the run tracer as its record maker and writes the end mark only if the
 * tracer succeeds. The header has to come first, because `polyline` narrows its coordinates to
 * words without a check of its own.
 */
#include "output/gem_draw.h"

#include <array>
#include <cstdint>

#include "codecs/contract/io_buffer.h"
#include "core/file_access.h"
#include "core/system.h"
#include "output/run_tracer.h"

namespace talven {

namespace {

// The header with its extents (offsets 8 to 15) zero, and the attribute records after it.
constexpr std::array<std::uint8_t, kGemDrawHeaderBytes> kHeader = {
    0xFF, 0xFF, 0x0E, 0x00, 0x65, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x71, 0x07, 0x71, 0x07, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00,
    0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x02, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
};
constexpr std::size_t kMaxX = 12;
constexpr std::size_t kMaxY = 14;
constexpr std::array<std::uint8_t, 2> kTrailer = {0xFF, 0xFF};

constexpr std::uint16_t kPolyline = 6;
constexpr std::uint16_t kPoints = 2;
constexpr std::size_t kRecordBytes = 16;
static_assert(kRecordBytes <= kMostRecordBytes);

// `out` carries no length, hence the assertion above. A run with first 8 and last 15 in row 5
// gives the words 6, 2, 0, 0, 8, 5, 15, 5.
std::size_t polyline(std::uint8_t* out, const TracedRun& run) {
    const std::span<std::uint8_t> record(out, kRecordBytes);
    storeLe16(record, 0, kPolyline);
    storeLe16(record, 2, kPoints);
    storeLe16(record, 4, 0);
    storeLe16(record, 6, 0);
    storeLe16(record, 8, static_cast<std::uint16_t>(run.first));
    storeLe16(record, 10, static_cast<std::uint16_t>(run.row));
    storeLe16(record, 12, static_cast<std::uint16_t>(run.last));
    storeLe16(record, 14, static_cast<std::uint16_t>(run.row));
    return kRecordBytes;
}

}  // namespace

bool gemDrawWriteHeader(System& system) {
    if (!setTracedGeometry(system)) return false;
    const CodecState& codec = system.codec;
    // Kept in 32 bits so that a wide row can't wrap before the check: 4,095 bytes give 32,760 and
    // pass, 4,096 give 32,768 and are refused.
    const std::uint32_t maxX = 8u * codec.fileRowBytes;
    if (!fitsSigned16(maxX) || !fitsSigned16(codec.fileRows)) return false;
    std::array<std::uint8_t, kGemDrawHeaderBytes> header = kHeader;
    storeLe16(header, kMaxX, static_cast<std::uint16_t>(maxX));
    storeLe16(header, kMaxY, codec.fileRows);
    return writeBlock(system, header);
}

bool gemDrawWriteBody(System& system) {
    return writeTracedRuns(system, polyline) && writeBlock(system, kTrailer);
}

}  // namespace talven
