#pragma once
// DOS names over host names: splitting a DOS path into drive, directories and name; the 8.3
// form of a name as DOS keeps it (upper case, eight characters and three of extension, the
// characters DOS allows); the search patterns of find first/next in the way DOS matches them
// (both sides expanded to the eleven characters of a directory entry, "?" matching any one);
// and the short names under which the entries of a host directory are seen, with long or
// otherwise unfit host names mangled to "NAME~N.EXT" as DOSBox shows them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace talven::platform {

// A DOS path taken apart. Separators are "\" or "/".
struct DosPath {
    std::optional<char> drive;             // upper-case letter, when the path names one
    bool absolute = false;                 // starts with a separator: from the root
    std::vector<std::string> directories;  // the components before the last separator, as given
    std::string name;                      // what follows the last separator (may be empty)
    bool hasDirectoryPart() const { return drive.has_value() || absolute || !directories.empty(); }
};

// Fails with InvalidDrive when a colon follows something that is not a drive letter.
DosResult<DosPath> splitDosPath(std::string_view text);

// Whether DOS allows `c` in a file name (letters of either case, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~).
bool isNameCharacter(char c);

// The 8.3 form of a name typed to DOS: upper case, the name cut to eight characters and the
// extension to three, as DOS squeezes a name into a directory entry; "ABC." is "ABC". Nothing
// for an empty name, "." or "..", a second dot or a character DOS forbids (wild cards too).
std::optional<std::string> normalizeDosName(std::string_view name);

// A name or pattern laid out as the eleven characters of a directory entry: the name padded
// with blanks to eight, the extension to three. In a pattern "*" fills the rest of its field
// with "?". "." and ".." keep their dots in the name field.
using EntryName = std::array<char, 11>;
EntryName entryName(std::string_view shortName);
// Nothing when the pattern holds a character DOS forbids or a second dot.
std::optional<EntryName> searchPattern(std::string_view pattern);
bool matchesPattern(const EntryName& pattern, const EntryName& name);

// One host directory entry and the 8.3 name DOS sees it under.
struct ShortNamed {
    std::string hostName;
    std::string shortName;
};

// Whether a host name can be shown as it is (upper-cased): one to eight name characters, at most
// one dot followed by one to three, nothing DOS forbids.
bool isPlainShortName(std::string_view hostName);

// Gives every host name of one directory a distinct 8.3 name. Plain names keep their upper-case
// form; the others (and a plain name whose upper-case form an earlier one took) become the first
// six valid characters of the name before the last dot, "~" and the lowest free number, and the
// first three valid characters of the last extension. Numbers are handed out in the byte order
// of the host names, so the result depends only on the set of names; it comes in that order.
std::vector<ShortNamed> assignShortNames(std::vector<std::string> hostNames);

}  // namespace talven::platform
