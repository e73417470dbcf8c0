/*
 * Turns DOS paths, names and wildcards into forms that can be compared byte by byte. A path is
 * split by splitDosPath; a search lays its last component out with searchPattern and each
 * candidate with entryName, and matchesPattern compares the two eleven-character results. The
 * candidates' short names come from assignShortNames, which normalizes the names that pass
 * isPlainShortName and mangles the rest. No state is kept between calls, and isNameCharacter is
 * the one test of validity throughout.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <unordered_set>

#include "platform/ascii.h"

namespace talven::platform {

namespace {

// The two widths add up to the size of EntryName, and the extension field starts at offset
// kNameChars; all three must change together.
constexpr std::size_t kNameChars = 8;
constexpr std::size_t kExtensionChars = 3;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Lays one field (name or extension) of a pattern into `out`; "*" fills the rest with "?".
bool placePatternField(std::string_view field, char* out, std::size_t width) {
    std::size_t at = 0;
    for (char c : field) {
        if (c == '*') {
            for (; at < width; ++at) out[at] = '?';
            return true;  // DOS ignores what follows a "*" in its field
        }
        if (c != '?' && !isNameCharacter(c)) return false;
        // Characters past the width are still checked but not stored, so "LONGFILENAME" lays down
        // "LONGFILE" and a "*" after a full field adds nothing.
        if (at < width) out[at++] = asciiUpper(c);
    }
    return true;
}

// The valid characters of a host name part, upper-cased (what a mangled name is built from).
std::string validCharacters(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (isNameCharacter(c)) out.push_back(asciiUpper(c));
    }
    return out;
}

// The number is never cut; the stem gives way to it. "LONGNAME" becomes "LONGNA~1" with number 1
// and "LONGN~10" with number 10. An empty stem still yields a name, "~1".
std::string mangledName(unsigned number, const std::string& stem, const std::string& extension) {
    const std::string digits = std::to_string(number);
    // "~1" leaves six characters of the stem, as DOSBox keeps; longer numbers take more room.
    const std::size_t room = kNameChars - 1 - digits.size();
    std::string name = stem.substr(0, std::min(stem.size(), room));
    name += '~';
    name += digits;
    if (!extension.empty()) {
        name += '.';
        name += extension;
    }
    return name;
}

}  // namespace

DosResult<DosPath> splitDosPath(std::string_view text) {
    DosPath path;
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = asciiUpper(text[0]);
        if (letter < 'A' || letter > 'Z') return {{}, DosError::InvalidDrive};
        path.drive = letter;
        text.remove_prefix(2);
    }
    // Tested after the drive is removed, so "C:\X" is absolute while "C:X" has a drive but stays
    // relative.
    if (!text.empty() && isSeparator(text.front())) path.absolute = true;

    std::string component;
    for (char c : text) {
        if (isSeparator(c)) {
            // Doubled separators name nothing; DOS collapses them in its canonical form.
            if (!component.empty()) path.directories.push_back(std::move(component));
            // A moved-from string has an unspecified value, so it is emptied explicitly before the
            // next component is gathered.
            component.clear();
        } else {
            component.push_back(c);
        }
    }
    // Whatever follows the last separator is the name: "A\B" gives directory A and name B, while
    // "A\B\" gives directories A and B and an empty name.
    path.name = std::move(component);
    return {std::move(path), DosError::None};
}

// Blank, dot, separators, wild cards and bytes above 7Fh all fall outside the set. Callers rely on
// the dot being refused to catch a second one in an extension.
bool isNameCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
    return kPunctuation.find(c) != std::string_view::npos;
}

std::optional<std::string> normalizeDosName(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    // "." and ".." are refused here too, because their first dot leaves the stem empty.
    if (stem.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
    const auto allValid = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), isNameCharacter);
    };
    // Validity is checked on the full parts before they are cut, so a forbidden character beyond
    // the eighth still refuses the name.
    if (!allValid(stem) || !allValid(extension)) return std::nullopt;

    std::string out;
    for (char c : stem.substr(0, kNameChars)) out.push_back(asciiUpper(c));
    if (!extension.empty()) {
        out.push_back('.');
        for (char c : extension.substr(0, kExtensionChars)) out.push_back(asciiUpper(c));
    }
    return out;
}

// Case is kept as given, while searchPattern upper-cases; a name must already be upper case to
// match. "README.TXT" becomes "README", two blanks, "TXT".
EntryName entryName(std::string_view shortName) {
    EntryName out;
    out.fill(' ');
    // Handled before the split, which would take the first dot as the start of an extension and
    // lose it.
    if (shortName == "." || shortName == "..") {
        std::copy(shortName.begin(), shortName.end(), out.begin());
        return out;
    }
    const std::size_t dot = shortName.find('.');
    // Without a dot, find returns npos, the largest value, so the minimum is then the field width.
    const std::string_view stem = shortName.substr(0, std::min(dot, kNameChars));
    std::copy(stem.begin(), stem.end(), out.begin());
    if (dot != std::string_view::npos) {
        const std::string_view extension = shortName.substr(dot + 1, kExtensionChars);
        std::copy(extension.begin(), extension.end(), out.begin() + kNameChars);
    }
    return out;
}

// "*.*" becomes eleven "?" and matches every entry, but "*" alone leaves the extension blank and
// so matches only names without one.
std::optional<EntryName> searchPattern(std::string_view pattern) {
    if (pattern == "." || pattern == "..") return entryName(pattern);
    EntryName out;
    out.fill(' ');
    const std::size_t dot = pattern.find('.');
    const std::string_view stem = pattern.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) return std::nullopt;
    if (!placePatternField(stem, out.data(), kNameChars)) return std::nullopt;
    if (!placePatternField(extension, out.data() + kNameChars, kExtensionChars)) {
        return std::nullopt;
    }
    return out;
}

bool matchesPattern(const EntryName& pattern, const EntryName& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "?" also matches the blank padding, so "AB*" finds "AB" itself as well as "ABC".
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

bool isPlainShortName(std::string_view hostName) {
    const std::size_t dot = hostName.find('.');
    const std::string_view stem = hostName.substr(0, dot);
    if (stem.empty() || stem.size() > kNameChars) return false;
    if (dot != std::string_view::npos) {
        const std::string_view extension = hostName.substr(dot + 1);
        // Stricter than normalizeDosName, which cuts long parts and drops a final dot: "ABC." is
        // not plain, since its short form would differ from the host name by more than case.
        if (extension.empty() || extension.size() > kExtensionChars) return false;
        if (!std::all_of(extension.begin(), extension.end(), isNameCharacter)) return false;
    }
    return std::all_of(stem.begin(), stem.end(), isNameCharacter);
}

std::vector<ShortNamed> assignShortNames(std::vector<std::string> hostNames) {
    // The order decides who wins a clash: "README" sorts before "readme", so it keeps the name and
    // the other becomes "README~1".
    std::sort(hostNames.begin(), hostNames.end());
    std::vector<ShortNamed> named(hostNames.size());
    std::unordered_set<std::string> taken;

    // Plain names first, so that a mangled name never takes the place of one shown as it is.
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        named[i].hostName = hostNames[i];
        if (!isPlainShortName(hostNames[i])) continue;
        // A plain name passes every check of normalizeDosName, so the optional holds a value, and
        // nothing is cut off.
        std::string shortName = *normalizeDosName(hostNames[i]);
        // When the name is already taken, shortName stays empty, which marks the entry for the
        // mangling pass below.
        if (taken.insert(shortName).second) named[i].shortName = std::move(shortName);
    }
    for (ShortNamed& entry : named) {
        if (!entry.shortName.empty()) continue;
        const std::string_view host = entry.hostName;
        // A leading dot starts a hidden name, not an extension.
        const std::size_t lastDot = host.rfind('.');
        const bool hasExtension = lastDot != std::string_view::npos && lastDot > 0;
        // Inner dots are dropped with the other invalid characters: "archive.tar.gz" has the stem
        // "ARCHIVETAR" and becomes "ARCHIV~1.GZ". For ".bashrc" the whole name is the stem, giving
        // "BASHRC~1".
        const std::string stem = validCharacters(hasExtension ? host.substr(0, lastDot) : host);
        const std::string extension =
            hasExtension ? validCharacters(host.substr(lastDot + 1)).substr(0, kExtensionChars)
                         : std::string{};
        for (unsigned number = 1;; ++number) {
            std::string candidate = mangledName(number, stem, extension);
            // Plain names are in the set as well, so a host file really called "LONGFI~1" pushes
            // the first mangled name of that stem to "LONGFI~2".
            if (taken.insert(candidate).second) {
                entry.shortName = std::move(candidate);
                break;
            }
        }
    }
    return named;
}

}  // namespace talven::platform
