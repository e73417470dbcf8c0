#pragma once
// Runs a format's handlers on a codec bench the way READ and SAVE do: the whole page as the
// window of a read, a range as the window of a save, the file on drive C.

#include <cstdint>
#include <string>

#include "codecs/codec_bench.h"
#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "files/format_registry.h"

namespace talven::test {

// Registry entry `id` (its tag, header size and template) with these handlers.
inline FormatEntry entryWith(FormatId id, ReadHeaderHandler readHeader,
                             WriteHeaderHandler writeHeader, ReadBodyHandler readBody,
                             WriteBodyHandler writeBody) {
    FormatEntry entry = formatEntry(id);
    entry.readHeader = readHeader;
    entry.writeHeader = writeHeader;
    entry.readBody = readBody;
    entry.writeBody = writeBody;
    return entry;
}

// Reads C:\NAME into the whole page as READ does, without erasing it first; false for the
// header error.
inline bool readWhole(CodecBench& bench, const FormatEntry& entry, const std::string& name) {
    System& s = bench.system();
    if (!bench.open(name)) return false;
    setWholePageWindow(s);
    const bool accepted = readFileHeader(s, entry);
    if (accepted) readFileBody(s, entry);
    closeFile(s);
    return accepted;
}

// The range `width` bytes by `height` rows from byte column `left` and row `top`.
inline RangeCorners rangeOf(int left, int top, int width, int height) {
    return {static_cast<std::int16_t>(left),         0, static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(left + width), 0, static_cast<std::int16_t>(top + height)};
}

// Saves the range to C:\NAME as SAVE does.
inline bool saveRange(CodecBench& bench, const FormatEntry& entry, const std::string& name,
                      const RangeCorners& range) {
    System& s = bench.system();
    if (!bench.create(name)) return false;
    setWindowCorners(s.codec.window, range);
    const bool ok = writeFileBody(s, entry);
    closeFile(s);
    return ok;
}

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first `count` bytes of page row `row`.
inline Bytes rowStart(CodecBench& bench, int row, std::size_t count) {
    const Bytes r = bench.pageRow(row);
    return Bytes(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace talven::test
