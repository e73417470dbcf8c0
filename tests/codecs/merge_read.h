#pragma once
// Reads a file into a range of the page as MERGE does, for the readers whose placement inside
// a window is the point of a test (codec_runs.h reads into the whole page).

#include <string>

#include "codecs/codec_bench.h"
#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "files/format_registry.h"

namespace talven::test {

// Reads C:\NAME into the range without erasing the page; false for the header error.
inline bool mergeInto(CodecBench& bench, const FormatEntry& entry, const std::string& name,
                      const RangeCorners& range) {
    System& s = bench.system();
    if (!bench.open(name)) return false;
    setWindowCorners(s.codec.window, range);
    const bool accepted = readFileHeader(s, entry);
    if (accepted) readFileBody(s, entry);
    closeFile(s);
    return accepted;
}

}  // namespace talven::test
