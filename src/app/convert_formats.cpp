#include "app/convert_formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <span>
#include <string_view>

#include "codecs/compuserve_rle.h"
#include "codecs/dcx.h"
#include "codecs/ibm_isf.h"
#include "codecs/wpg.h"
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

// The first choice of the READ list that reads `entry`.
std::optional<PictureFormat> readChoiceOf(FormatId entry) {
    const auto list = formatList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].formatIndex == entry && offeredIn(list[i], FileCommand::Read)) {
            return registryFormat(i);
        }
    }
    return std::nullopt;
}

// What the first bytes of a file say, for an input whose extension is no format's.
std::optional<PictureFormat> sniffFormat(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    if (in.gcount() < 2) return std::nullopt;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head),
                                              static_cast<std::size_t>(in.gcount()));
    if (head[0] == 'P' && (head[1] == '1' || head[1] == '4')) {
        return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    }
    if (looksLikeWpg(bytes)) return readChoiceOf(FormatId::Wpg);
    if (looksLikeDcx(bytes)) return readChoiceOf(FormatId::Dcx);
    if (looksLikeCompuServeRle(bytes)) return readChoiceOf(FormatId::Rle);
    if (looksLikeIbmIsf(bytes)) return readChoiceOf(FormatId::IbmIsf);
    if (in.gcount() >= 4 && std::memcmp(head, "\x89PNG", 4) == 0) {
        return PictureFormat{PictureKind::Png, 0, "PNG"};
    }
    // The PCX manufacturer byte.
    if (head[0] == 10) {
        const auto list = formatList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].formatIndex == kPcxEntry && offeredIn(list[i], FileCommand::Read)) {
                return registryFormat(i);
            }
        }
    }
    return std::nullopt;
}

// Whether the converter takes the choice that way: when the command offers it, and for writing
// also a reading choice whose registry entry writes (the numbered FAX files, which no SAVE
// choice names).
bool usableIn(const FormatChoice& choice, FileCommand command) {
    if (offeredIn(choice, command)) return true;
    return command == FileCommand::Save && offeredIn(choice, FileCommand::Read) &&
           formatEntry(choice.formatIndex).writer == WriterKind::Codec;
}

}  // namespace

bool rowsEndWithTheData(FormatId entry) {
    return entry == FormatId::Fax || entry == FormatId::NewsMaster || entry == FormatId::PrintShop;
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
    const FileCommand command = reading ? FileCommand::Read : FileCommand::Save;
    const auto list = formatList();
    std::string key;
    if (given) {
        key = labelKey(*given);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (labelKey(list[i].label) == key) {
                if (!usableIn(list[i], command) || !hasHandlers(list[i], direction)) {
                    error = "the format " + std::string(list[i].label) + " (" +
                            std::string(list[i].description) + ") cannot be " +
                            (reading ? "read" : "written") + " here";
                    return std::nullopt;
                }
                return registryFormat(i);
            }
        }
    } else {
        key = upper(file.extension().string());
        if (!key.empty() && key[0] == '.') key.erase(0, 1);
    }
    if (key == "PBM") return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    if (key == "PNG") return PictureFormat{PictureKind::Png, 0, "PNG"};

    if (reading && !given) {
        if (std::optional<PictureFormat> sniffed = sniffFormat(file)) return sniffed;
    }
    // An extension: the first offered choice with this tag that has its codec.
    bool known = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!usableIn(list[i], command)) continue;
        if (!tagMatches(formatEntry(list[i].formatIndex).tag, key)) continue;
        known = true;
        if (hasHandlers(list[i], direction)) return registryFormat(i);
    }
    const std::string fileName = file.string();
    const std::string what = given ? "the format '" + *given + "'" : "'" + fileName + "'";
    if (known) {
        error = what + ": no " + (reading ? "reader" : "writer") + " for that format yet";
    } else if (given) {
        error = "unknown format '" + *given +
                "' (a format-list label such as \"ZSOFT PCX\", PBM, " + "PNG or an extension)";
    } else {
        error = "cannot tell the format of " + what + " from its extension; name it with " +
                (reading ? "--from" : "--to");
    }
    return std::nullopt;
}

}  // namespace talven::app
