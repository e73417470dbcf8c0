#pragma once
// A format registry entry as the transfer steps see it: the format's tag, what it reads and
// writes, the header bytes read before its header handler, and its four handlers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace talven {

struct System;

// Handlers of an entry. Each returns success or failure; readBody returns its byte count.
using ReadHeaderHandler = bool (*)(System&);
using WriteHeaderHandler = bool (*)(System&);
using ReadBodyHandler = std::optional<std::uint16_t> (*)(System&);
using WriteBodyHandler = bool (*)(System&);

// Whether a format can be read: by its codec, not at all (the shared handler that refuses
// every file), or not offered for reading.
enum class ReaderKind : std::uint8_t { None, NotSupported, Codec };
// Whether a format can be written: by its codec, or not offered for writing.
enum class WriterKind : std::uint8_t { None, Codec };
// What a writer fills in before writing: nothing, a header image of a fixed length, or a
// self-displaying viewer program.
enum class TemplateKind : std::uint8_t { None, Bytes, Viewer };

struct FormatEntry {
    std::string_view tag;  // default extension and directory-list pattern
    ReaderKind reader = ReaderKind::None;
    WriterKind writer = WriterKind::None;
    std::uint16_t headerSize = 0;  // bytes read into headerBuffer before readHeader
    TemplateKind templateKind = TemplateKind::None;
    std::uint16_t templateBytes = 0;
    std::string_view format;  // what the format is, for diagnostics
    // Empty slots belong to codecs that are not built yet: a command that meets one ends
    // without harm.
    ReadHeaderHandler readHeader = nullptr;
    WriteHeaderHandler writeHeader = nullptr;
    ReadBodyHandler readBody = nullptr;
    WriteBodyHandler writeBody = nullptr;

    // Entries that read get the shared headerBuffer.
    bool usesHeaderBuffer() const { return reader != ReaderKind::None; }
};

}  // namespace talven
