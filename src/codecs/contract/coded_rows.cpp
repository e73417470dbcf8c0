/*
 * Codes fetched rows one by one into a staging area further back in the same I/O buffer. `out`
 * marks the end of the staged bytes; the local flush writes them and moves it back to
 * kStagingStart, even when the write fails.
 */
#include "codecs/contract/coded_rows.h"

#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

bool writeCodedRows(System& system, std::size_t rowBound, const RowCoder& code) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    const std::size_t rowBytes = system.codec.fileRowBytes;
    if (rowBytes == 0) return true;
    // With room for one row in empty staging, the flush before a row that might not fit always
    // frees enough.
    if (kStagingStart + rowBound > io.size()) return false;
    std::size_t out = kStagingStart;
    auto flush = [&] {
        const bool ok = out == kStagingStart ||
                        writeBlock(system, io.subspan(kStagingStart, out - kStagingStart));
        out = kStagingStart;
        return ok;
    };
    while (const std::optional<std::uint16_t> count = fetchRows(system)) {
        // No code crosses a row's end.
        for (std::size_t at = 0; at + rowBytes <= *count; at += rowBytes) {
            if (out + rowBound > io.size() && !flush()) return false;
            out += code(io.subspan(at, rowBytes), io.subspan(out)).value_or(0);
            if (out >= kStagingFlushAt && !flush()) return false;
        }
        if (!flush()) return false;
    }
    return true;
}

}  // namespace talven
