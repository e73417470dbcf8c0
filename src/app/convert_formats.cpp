#include "app/convert_formats.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>
#include <vector>

#include "app/convert_sniff.h"
#include "files/file_commands.h"

namespace talven::app {

namespace {

namespace fs = std::filesystem;

std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Labels as typed on a command line: either case, "-" or "_" for a blank.
std::string labelKey(std::string_view text) {
    std::string s = upper(text);
    std::replace(s.begin(), s.end(), '-', ' ');
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// A file's extension as a tag: upper case, without its dot; ".tiff" is ".tif".
std::string extensionKey(const fs::path& file) {
    std::string key = upper(file.extension().string());
    if (!key.empty() && key[0] == '.') key.erase(0, 1);
    if (key == "TIFF") key = "TIF";
    return key;
}

// A tag matches an extension letter for letter; a final "X" also matches "C" (PCX and PCC).
bool tagMatches(std::string_view tag, std::string_view extension) {
    if (tag.size() != extension.size() || tag.empty()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char t = tag[i];
        const char e = extension[i];
        if (t == e || t == '?') continue;
        if (i + 1 == tag.size() && t == 'X' && e == 'C') continue;
        return false;
    }
    return true;
}

PictureFormat registryFormat(std::size_t choice) {
    return PictureFormat{PictureKind::Registry, choice, std::string(formatList()[choice].label)};
}

// Whether the converter takes the choice that way: when the command offers it, and for writing
// also a reading choice whose registry entry writes (the numbered FAX files, which no SAVE
// choice names).
bool usable(const FormatChoice& choice, Direction direction) {
    if (!hasHandlers(choice, direction)) return false;
    if (direction == Direction::Read) return offeredIn(choice, FileCommand::Read);
    return offeredIn(choice, FileCommand::Save) ||
           (offeredIn(choice, FileCommand::Read) &&
            formatEntry(choice.formatIndex).writer == WriterKind::Codec);
}

// The first choice of the format list that takes entry `id` in that direction; of the screen
// dumps, the one of the screen layout.
std::optional<std::size_t> choiceFor(FormatId id, Direction direction, std::uint8_t layout = 0) {
    const auto list = formatList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FormatChoice& c = list[i];
        if (c.formatIndex != id || !usable(c, direction)) continue;
        if (isScreenDump(c.accessClass) &&
            static_cast<int>(c.accessClass) - static_cast<int>(AccessClass::ScreenDumpCga) !=
                layout) {
            continue;
        }
        return i;
    }
    return std::nullopt;
}

// The choices whose tag the extension matches, usable in that direction.
std::vector<std::size_t> choicesForExtension(const std::string& key, Direction direction) {
    std::vector<std::size_t> found;
    const auto list = formatList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (usable(list[i], direction) && tagMatches(formatEntry(list[i].formatIndex).tag, key)) {
            found.push_back(i);
        }
    }
    return found;
}

// The label of a choice whose tag the extension matches but that goes only the other way.
std::optional<std::string> otherWayOnly(const std::string& key, Direction direction) {
    const Direction other = direction == Direction::Read ? Direction::Write : Direction::Read;
    const auto list = formatList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (usable(list[i], other) && tagMatches(formatEntry(list[i].formatIndex).tag, key)) {
            return std::string(list[i].label);
        }
    }
    return std::nullopt;
}

std::string oneWayText(const std::string& label, Direction direction) {
    return label + (direction == Direction::Read ? " is write only" : " is read only");
}

std::optional<PictureFormat> fromSniffed(const Sniffed& s) {
    switch (s.kind) {
        case SniffedKind::Pbm:
            return PictureFormat{PictureKind::Pbm, 0, "PBM"};
        case SniffedKind::Png:
            return PictureFormat{PictureKind::Png, 0, "PNG"};
        case SniffedKind::Registry:
            if (const auto choice = choiceFor(s.id, Direction::Read, s.layout)) {
                return registryFormat(*choice);
            }
            return std::nullopt;
    }
    return std::nullopt;
}

// The input's format from its content and its extension together: the extension's format when
// the content agrees with it, else what the content shows beyond doubt, else the extension's
// format, else what the content allows.
std::optional<PictureFormat> readFormatOf(const fs::path& file, std::string& error) {
    std::vector<std::uint8_t> head(kSniffBytes);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    const std::vector<Sniffed> sniffed = sniffContent(head, ec ? head.size() : size);

    const std::string key = extensionKey(file);
    const std::vector<std::size_t> byExtension = choicesForExtension(key, Direction::Read);
    // (A screen dump's layout is in its content: the sniffed choice has it.)
    for (const std::size_t choice : byExtension) {
        const FormatId id = formatList()[choice].formatIndex;
        if (id != FormatId::ScreenDump && evidenceFor(id, head, size) != Evidence::None) {
            return registryFormat(choice);
        }
    }
    const bool pbm = key == "PBM";
    const bool png = key == "PNG";
    for (const Sniffed& s : sniffed) {
        if ((pbm && s.kind == SniffedKind::Pbm) || (png && s.kind == SniffedKind::Png)) {
            return fromSniffed(s);
        }
    }
    if (!sniffed.empty() && sniffed.front().evidence == Evidence::Strong) {
        if (auto format = fromSniffed(sniffed.front())) return format;
    }
    if (pbm) return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    if (png) return PictureFormat{PictureKind::Png, 0, "PNG"};
    // An extension whose formats the content could not be checked against, then what the
    // content allows.
    std::vector<std::size_t> untested;
    for (const std::size_t choice : byExtension) {
        if (!sniffs(formatList()[choice].formatIndex)) untested.push_back(choice);
    }
    // Formats none of which can be checked: the extension decides, as the format list's order
    // has it.
    if (!untested.empty() && untested.size() == byExtension.size()) {
        return registryFormat(untested.front());
    }
    for (const Sniffed& s : sniffed) {
        if (auto format = fromSniffed(s)) return format;
    }
    if (!untested.empty()) return registryFormat(untested.front());
    if (byExtension.size() == 1) return registryFormat(byExtension.front());
    const std::string name = "'" + file.string() + "'";
    if (byExtension.size() > 1) {
        std::string labels;
        for (const std::size_t choice : byExtension) {
            if (!labels.empty()) labels += ", ";
            labels += formatList()[choice].label;
        }
        error = name + ": its content is none of the ." + key + " formats (" + labels +
                "); name one with --from";
    } else if (const auto label = otherWayOnly(key, Direction::Read)) {
        error = oneWayText(*label, Direction::Read);
    } else {
        error = "cannot tell the format of " + name + " from its content or its extension; " +
                "name it with --from";
    }
    return std::nullopt;
}

// The output's format from its extension: ".img" is GEM IMG, the common one.
std::optional<PictureFormat> writeFormatOf(const fs::path& file, std::string& error) {
    const std::string key = extensionKey(file);
    if (key == "PBM") return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    if (key == "PNG") return PictureFormat{PictureKind::Png, 0, "PNG"};
    if (key == "IMG") {
        if (const auto gem = choiceFor(FormatId::GemImage, Direction::Write)) {
            return registryFormat(*gem);
        }
    }
    const std::vector<std::size_t> byExtension = choicesForExtension(key, Direction::Write);
    if (!byExtension.empty()) return registryFormat(byExtension.front());
    if (const auto label = otherWayOnly(key, Direction::Write)) {
        error = oneWayText(*label, Direction::Write);
    } else {
        error = "cannot tell the format of '" + file.string() + "' from its extension; name it " +
                "with --to";
    }
    return std::nullopt;
}

}  // namespace

bool rowsEndWithTheData(FormatId entry) {
    return entry == FormatId::Fax || entry == FormatId::NewsMaster ||
           entry == FormatId::PrintShop || entry == FormatId::HpPrinter;
}

bool hasHandlers(const FormatChoice& choice, Direction direction) {
    const FormatEntry& e = formatEntry(choice.formatIndex);
    return direction == Direction::Read ? e.readHeader != nullptr && e.reader == ReaderKind::Codec
                                        : e.writeHeader != nullptr && e.writeBody != nullptr;
}

std::optional<PictureFormat> resolveFormat(const std::optional<std::string>& given,
                                           const fs::path& file, Direction direction,
                                           std::string& error) {
    const bool reading = direction == Direction::Read;
    if (!given) return reading ? readFormatOf(file, error) : writeFormatOf(file, error);

    const std::string key = labelKey(*given);
    const auto list = formatList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (labelKey(list[i].label) != key) continue;
        if (usable(list[i], direction)) return registryFormat(i);
        const std::string label(list[i].label);
        if (usable(list[i], reading ? Direction::Write : Direction::Read)) {
            error = oneWayText(label, direction);
        } else {
            error = "the format " + label + " (" + std::string(list[i].description) +
                    ") cannot be " + (reading ? "read" : "written") + " here";
        }
        return std::nullopt;
    }
    if (key == "PBM") return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    if (key == "PNG") return PictureFormat{PictureKind::Png, 0, "PNG"};
    if (key == "TIFF G4" || key == "TIFF G3") {
        if (!reading) {
            return key == "TIFF G4" ? PictureFormat{PictureKind::TiffG4, 0, "TIFF G4"}
                                    : PictureFormat{PictureKind::TiffG3, 0, "TIFF G3"};
        }
        if (const auto tiff = choiceFor(FormatId::Tiff, Direction::Read)) {
            return registryFormat(*tiff);
        }
    }
    // A label may also be an extension.
    std::string extension = upper(*given);
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    const fs::path asFile = "x." + extension;
    std::string ignored;
    if (reading) {
        const std::vector<std::size_t> found = choicesForExtension(extensionKey(asFile), direction);
        if (!found.empty()) return registryFormat(found.front());
    } else if (auto format = writeFormatOf(asFile, ignored)) {
        return format;
    }
    if (const auto label = otherWayOnly(extensionKey(asFile), direction)) {
        error = oneWayText(*label, direction);
        return std::nullopt;
    }
    error = "unknown format '" + *given +
            "' (a format-list label such as \"ZSOFT PCX\", PBM, PNG, \"TIFF G4\" or an "
            "extension)";
    return std::nullopt;
}

}  // namespace talven::app
