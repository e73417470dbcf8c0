/*
 * Turns the dark runs of the fetched rows into a format's records and writes them to the file.
 * setTracedGeometry has to run first, since writeTracedRuns takes the row length and height from
 * the codec state. Rows and staged records share the I/O buffer, with the rows below the staging
 * area.
 */
#include "output/run_tracer.h"

#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"

namespace talven {

bool setTracedGeometry(System& system) {
    setWriterGeometry(system.codec);
    // fetchRows hands over whole rows below the staging area; a wider row never comes.
    return system.codec.fileRowBytes <= kFetchedLimit;
}

bool writeTracedRuns(System& system, RunRecordWriter record) {
    const std::span<std::uint8_t> io = ioBuffer(system);
    const std::size_t rowBytes = system.codec.fileRowBytes;
    const std::uint32_t height = system.codec.fileRows;
    // A record starts below kStagingFlushAt and takes at most kMostRecordBytes, so with this much
    // room the flush test can follow the store.
    if (io.size() < kStagingFlushAt + kMostRecordBytes) return false;
    // With rows of no bytes the loop over a batch would not advance.
    if (rowBytes == 0) return true;
    std::uint8_t* const staging = io.data() + kStagingStart;
    std::uint8_t* const flushAt = io.data() + kStagingFlushAt;
    std::uint8_t* out = staging;
    bool written = true;
    // The staging is rewound even after a failed write, because the tracer runs on to the row's
    // end and its remaining records need room.
    auto flush = [&] {
        if (out != staging && written) {
            written = writeBlock(system, std::span<const std::uint8_t>(
                                             staging, static_cast<std::size_t>(out - staging)));
        }
        out = staging;
        return written;
    };
    std::uint32_t row = 0;
    for (;;) {
        progressTick(system);
        const std::optional<std::uint16_t> count = fetchRows(system);
        if (!count) break;
        for (std::size_t at = 0; at + rowBytes <= *count; at += rowBytes, ++row) {
            TracedRun run;
            run.row = row;
            // With a height of 200, row 0 gets 200 and row 199 gets 1.
            run.rowFromBottom = height - row;
            traceDarkRuns(io.subspan(at, rowBytes), [&](std::uint32_t first, std::uint32_t last) {
                run.first = first;
                run.last = last;
                out += record(out, run);
                if (out >= flushAt) flush();
            });
            if (!written) return false;
        }
        if (!flush()) return false;
    }
    return true;
}

}  // namespace talven
