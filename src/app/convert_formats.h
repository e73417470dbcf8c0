#pragma once
// The converter's formats: PBM and PNG, read and written on the host side of the page, and the
// formats of the format registry, read and written through their codecs. A format is named by
// a format-list label ("ZSOFT PCX"; either case, "-" or "_" for a blank), by PBM, PNG, "TIFF G4"
// or "TIFF G3", or by
// the file's extension; an input may also be known by its first bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/format_registry.h"

namespace talven::app {

// TiffG4 and TiffG3 are the converter's own writers of fax-coded TIFF (tiff_fax_file.h); read,
// those labels stand for the registry's TIFF reader, which takes every TIFF fax code.
enum class PictureKind : std::uint8_t { Pbm, Png, TiffG4, TiffG3, Registry };
enum class Direction : std::uint8_t { Read, Write };

struct PictureFormat {
    PictureKind kind = PictureKind::Pbm;
    std::size_t choice = 0;  // position in formatList() for registry formats
    std::string name;        // for messages
};

// True when the choice's format has the handlers the converter needs in that direction.
bool hasHandlers(const FormatChoice& choice, Direction direction);

// Whether the format's rows end where its data does: its geometry gives only the most rows it
// may have (LaserJet output, the numbered fax files, the clip libraries).
bool rowsEndWithTheData(FormatId entry);

// The format of `file`: the one `given` names, or else the one its extension names (and for an
// input whose extension names none, the one its first bytes show). Nothing, with the one-line
// reason in `error`, when there is none the converter can use that way.
std::optional<PictureFormat> resolveFormat(const std::optional<std::string>& given,
                                           const std::filesystem::path& file, Direction direction,
                                           std::string& error);

}  // namespace talven::app
