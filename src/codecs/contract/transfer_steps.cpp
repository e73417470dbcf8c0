/*
 * Runs a format's handlers in the order a transfer needs. For reading, readFileHeader must come
 * before readFileBody, because the header handler sets the file geometry and may install the row
 * decoder that the body step then prefers to readBody. Writing runs header, window and body in one
 * call. The steps share their state through CodecState.
 */
#include "codecs/contract/transfer_steps.h"

#include <algorithm>

#include "codecs/contract/decode_loop.h"
#include "codecs/contract/format_entry.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "core/exit_path.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/startup_state.h"
#include "core/system.h"

namespace talven {

namespace {
// Debugger break points of the file commands.
constexpr std::uint8_t kBeforeReadHeader = 4;
constexpr std::uint8_t kBeforeDataLoop = 5;
constexpr std::uint8_t kBeforeWriteHeader = 6;
constexpr std::uint8_t kBeforeWriteBody = 7;
}  // namespace

bool readFileHeader(System& system, const FormatEntry& entry) {
    CodecState& codec = system.codec;
    codec.headerBuffer.fill(0);
    codec.paletteLoaded = false;
    codec.infoNote = {};
    codec.aborted = false;
    if (entry.headerSize > kLargestReadHeader) return false;
    if (entry.headerSize > 0) {
        std::uint16_t count = 0;
        if (!readBlock(system, headerBytes(system).first(entry.headerSize), count)) return false;
    }
    // Cleared before readHeader, which may install one; a decoder left from an earlier file would
    // otherwise take over readFileBody.
    codec.rowDecoder = nullptr;
    if (entry.readHeader == nullptr) return false;
    debugPoint(system, kBeforeReadHeader);
    return entry.readHeader(system);
}

void readFileBody(System& system, const FormatEntry& entry) {
    progressTick(system);
    // Makes the first placeBytes call run setUpWindow with the geometry readHeader has fixed.
    system.codec.window.state = WindowState::NotSetUp;
    debugPoint(system, kBeforeDataLoop);
    if (system.codec.rowDecoder) {
        decodeLoop(system);
        return;
    }
    if (entry.readBody == nullptr) return;
    for (;;) {
        const std::optional<std::uint16_t> count = entry.readBody(system);
        // Readers that place their own rows, such as readUncompressed, return nothing and end the
        // loop after one call.
        if (!count || *count == 0) return;
        progressTick(system);
        if (!placeBytes(system, *count)) return;
    }
}

bool writeFileBody(System& system, const FormatEntry& entry) {
    if (entry.writeHeader == nullptr || entry.writeBody == nullptr) return false;
    system.codec.aborted = false;
    system.codec.refusal = {};
    debugPoint(system, kBeforeWriteHeader);
    if (!entry.writeHeader(system)) return false;
    debugPoint(system, kBeforeWriteBody);
    // Must follow writeHeader, since the copy width and row count come from fileRowBytes and
    // fileRows.
    setUpWindow(system);
    return entry.writeBody(system);
}

}  // namespace talven
