#pragma once
// What a picture file's first bytes say it is, for the converter. CHECK's table of the format
// list stays as the workbench has it; the converter knows more: every format the registry
// reads, by its signature or, where a format has none, by the shape of its header.
//
// Evidence is Strong where a signature or a header whose fields must agree make a mistake
// unlikely (PNG, TIFF, GIF, a PCX header, GEM's header words, "DanM" …), Weak where a header
// merely allows the format (a bare MacPaint file's version word). The converter takes Strong
// evidence over a file's extension, and Weak evidence only where the extension names no
// format or several.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "files/format_registry.h"

namespace talven::app {

enum class Evidence : std::uint8_t { None, Weak, Strong };

// PBM and PNG are the converter's own; everything else a registry entry.
enum class SniffedKind : std::uint8_t { Pbm, Png, Registry };

struct Sniffed {
    SniffedKind kind = SniffedKind::Registry;
    FormatId id = FormatId::Pcx;
    Evidence evidence = Evidence::None;
    std::uint8_t layout = 0;  // of a screen dump: its screen layout (0 CGA … 8)
};

// The bytes sniffing looks at: the first ones of the file.
inline constexpr std::size_t kSniffBytes = 1024;

// Every format the bytes may be, the strongest evidence first (the table's order among
// equals). `fileSize` is the whole file's.
std::vector<Sniffed> sniffContent(std::span<const std::uint8_t> head, std::uintmax_t fileSize);

// Whether the sniffer has a test for the format.
bool sniffs(FormatId id);

// The evidence for one registry format (None for a format the sniffer has no test for).
Evidence evidenceFor(FormatId id, std::span<const std::uint8_t> head, std::uintmax_t fileSize);

}  // namespace talven::app
