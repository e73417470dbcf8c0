/*
 * Writes a picture behind a ready-made viewer: a header handler puts out the viewer image and the
 * geometry, then the shared body handler packs the rows, relying on the row size the header step
 * left in the codec state.
 */
#include "codecs/self_display.h"

#include <array>
#include <span>

#include "codecs/coding/packbits.h"
#include "codecs/contract/coded_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"
#include "viewer/glance_images.h"

namespace talven {

namespace {

constexpr std::uint32_t kGeometryBytes = 4;

// The viewer image, then bytes per row and rows.
bool writeViewerAndGeometry(System& system, std::span<const std::uint8_t> image) {
    CodecState& codec = system.codec;
    // Has to run before the words are stored, since it sets the two fields they are taken from.
    setWriterGeometry(codec);
    std::array<std::uint8_t, kGeometryBytes> geometry{};
    storeLe16(geometry, 0, codec.fileRowBytes);
    storeLe16(geometry, 2, codec.fileRows);
    // A failed image write stops here, so the geometry is not attempted.
    return writeBlock(system, image) && writeBlock(system, geometry);
}

}  // namespace

std::uint32_t comRowsOffset() {
    return viewer::kComImageBytes + kGeometryBytes;
}

std::uint32_t sysRowsOffset() {
    return viewer::kSysImageBytes + kGeometryBytes;
}

bool comWriteHeader(System& system) {
    return writeViewerAndGeometry(system, viewer::glanceComImage());
}

bool sysWriteHeader(System& system) {
    return writeViewerAndGeometry(system, viewer::glanceSysImage());
}

bool selfDisplayWriteBody(System& system) {
    // The bound covers one packed row, as each is coded on its own.
    return writeCodedRows(system, coding::packBitsRowBound(system.codec.fileRowBytes),
                          [](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                              return coding::encodePackBitsRow(row, out);
                          });
}

}  // namespace talven
