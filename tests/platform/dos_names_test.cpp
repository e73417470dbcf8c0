// 8.3 names, DOS path splitting and DOS wild cards, without a file system.

#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace talven::platform {
namespace {

// The list comes in by value, so the caller's own vector survives the move into assignShortNames.
// Keying the answer by host name makes two results comparable whatever order the assignments are
// returned in.
std::map<std::string, std::string> shortNamesOf(std::vector<std::string> hostNames) {
    std::map<std::string, std::string> byHost;
    for (const ShortNamed& named : assignShortNames(std::move(hostNames))) {
        byHost[named.hostName] = named.shortName;
    }
    return byHost;
}

// A mangled name is built from what is left once blanks, "+" and inner dots are dropped: the stem
// is cut to six characters and a number follows. "Long Picture Name.pcx" gives LONGPI~1.PCX. "long
// picture two.pcx" has the same stem and sorts later, because "L" (4Ch) comes before "l" (6Ch), so
// it takes number 2.
TEST(DosShortNames, PlainNamesShowUpperCasedOthersAreMangled) {
    const std::map<std::string, std::string> expected = {
        {"readme.txt", "README.TXT"},
        {"Makefile", "MAKEFILE"},
        {"A.PCX", "A.PCX"},
        {"a.pcx", "A~1.PCX"},  // A.PCX sorts first and keeps the plain name
        {"Long Picture Name.pcx", "LONGPI~1.PCX"},
        {"long picture two.pcx", "LONGPI~2.PCX"},
        {"PICTUR~1.PCX", "PICTUR~1.PCX"},  // a plain name is never taken by a mangled one
        {"picture one.pcx", "PICTUR~2.PCX"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},  // the last extension counts
        {"a+b.jpeg", "AB~1.JPE"},           // "+" is dropped, the extension cut to three
        {".bashrc", "BASHRC~1"},            // a leading dot starts no extension
        {"name.", "NAME~1"},
        {"x.y.", "XY~1"},
    };
    std::vector<std::string> hostNames;
    // The map hands out its keys in byte order, so this list is already sorted; other orders are
    // tried by the shuffling test below.
    for (const auto& [host, name] : expected) hostNames.push_back(host);
    EXPECT_EQ(shortNamesOf(hostNames), expected);
}

// Stem, tilde and number share eight characters. One digit leaves six for the stem (PHOTOG~9), two
// digits leave five (PHOTO~10).
TEST(DosShortNames, TenthCollisionGivesUpAStemCharacterForItsNumber) {
    std::vector<std::string> hostNames;
    for (int i = 0; i < 11; ++i) hostNames.push_back("photograph " + std::to_string(i) + ".png");
    const std::map<std::string, std::string> names = shortNamesOf(hostNames);
    // Numbers follow the byte order of the host names: 0, 1, 10, 2, ..., 9.
    EXPECT_EQ(names.at("photograph 0.png"), "PHOTOG~1.PNG");
    // "." (2Eh) sorts before "0" (30h), so "photograph 1.png" is second and "photograph 10.png"
    // third. Everything after them moves up by one, which makes number 7 the ninth name.
    EXPECT_EQ(names.at("photograph 10.png"), "PHOTOG~3.PNG");
    EXPECT_EQ(names.at("photograph 7.png"), "PHOTOG~9.PNG");
    EXPECT_EQ(names.at("photograph 8.png"), "PHOTO~10.PNG");
    EXPECT_EQ(names.at("photograph 9.png"), "PHOTO~11.PNG");
}

// Several of these names compete for the stem ONELON with extension TXT, and one of them already
// is the plain name ONELON~1.TXT. Numbers given out in listing order would change from one shuffle
// to the next.
TEST(DosShortNames, DependOnlyOnTheSetOfNamesNotTheListingOrder) {
    std::vector<std::string> hostNames = {"one long name.txt", "one long name 2.txt",
                                          "ONELON~1.TXT",      "One Long Name.TXT",
                                          "other.txt",         ".one long"};
    const std::map<std::string, std::string> reference = shortNamesOf(hostNames);
    std::set<std::string> distinct;
    for (const auto& [host, name] : reference) distinct.insert(name);
    // Two files sharing a short name would make the set smaller than the list.
    EXPECT_EQ(distinct.size(), hostNames.size());

    // The fixed seed repeats the same orders on each run with the same library. Every round
    // shuffles the order the previous round left.
    std::mt19937 shuffler(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(hostNames.begin(), hostNames.end(), shuffler);
        EXPECT_EQ(shortNamesOf(hostNames), reference);
    }
}

// A typed name is cut and upper-cased but never mangled. "abc." simply loses its dot, while a host
// file called "name." needs a number, and "+" is refused here although mangling drops it. An empty
// stem, a second dot, a blank, a wild card or a byte outside ASCII gives no name at all.
TEST(DosNames, TypedNamesTakeTheirDirectoryEntryForm) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"a.pcx", "A.PCX"},
        {"abcdefghij.pcxx", "ABCDEFGH.PCX"},  // DOS cuts, it does not refuse
        {"abc.", "ABC"},
        {"~1$.{}!", "~1$.{}!"},
        {"", std::nullopt},
        {".pcx", std::nullopt},
        {"a.b.c", std::nullopt},
        {"a b.txt", std::nullopt},
        {"a*.txt", std::nullopt},
        {"a?.txt", std::nullopt},
        {"a+b.txt", std::nullopt},
        {"a<b", std::nullopt},
        {"a|b", std::nullopt},
        {"a;b", std::nullopt},
        {"a\"b", std::nullopt},
        {"caf\xc3\xa9", std::nullopt},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(normalizeDosName(typed), expected) << '"' << typed << '"';
    }
}

// Both slashes separate, and the drive letter comes back in upper case while the other parts stay
// as typed. ".." is passed on unresolved. What follows the last separator is the name, so
// "C:\PICS\" has an empty one. "d:pics" has a drive but is relative, since no slash follows the
// colon.
TEST(DosNames, SplitsPathsIntoDriveDirectoriesAndName) {
    struct Case {
        const char* text;
        std::optional<char> drive;
        bool absolute;
        std::vector<std::string> directories;
        std::string name;
    };
    const Case cases[] = {
        {"C:\\PICS\\A.PCX", 'C', true, {"PICS"}, "A.PCX"},
        {"d:pics/sub\\a.pcx", 'D', false, {"pics", "sub"}, "a.pcx"},
        {"\\A.PCX", std::nullopt, true, {}, "A.PCX"},
        {"A.PCX", std::nullopt, false, {}, "A.PCX"},
        {"C:\\PICS\\", 'C', true, {"PICS"}, ""},
        {"..\\..\\X", std::nullopt, false, {"..", ".."}, "X"},
        {"C:", 'C', false, {}, ""},
    };
    for (const Case& c : cases) {
        const DosResult<DosPath> split = splitDosPath(c.text);
        // Stops the test at a failed split, before its value is looked at.
        ASSERT_TRUE(split.ok()) << c.text;
        EXPECT_EQ(split.value.drive, c.drive) << c.text;
        EXPECT_EQ(split.value.absolute, c.absolute) << c.text;
        EXPECT_EQ(split.value.directories, c.directories) << c.text;
        EXPECT_EQ(split.value.name, c.name) << c.text;
    }
    EXPECT_EQ(splitDosPath("1:\\A.PCX").error, DosError::InvalidDrive);
}

// Stem and extension are compared position by position, short fields being padded. "A?C.*" refuses
// AC.TXT because "?" takes the C and the pattern's own C then meets padding. "*" alone leaves the
// extension empty, so it matches README but not README.TXT.
TEST(DosWildCards, MatchAsDosMatchesDirectoryEntries) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "A.PCX", true},
        {"*.*", "README", true},
        {"*.*", "..", true},
        {"*.PCX", "A.PCX", true},
        {"*.PCX", "A.PCC", false},
        {"*.PC?", "A.PCC", true},
        {"*.pc?", "A.PCX", true},
        {"*.PC?", "A.PC", true},  // "?" also matches the padding
        {"A?C.*", "ABC.TXT", true},
        {"A?C.*", "AC.TXT", false},
        {"A?C.*", "ABCD.TXT", false},
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"README", "README.TXT", false},
        {"R*ME.TXT", "RX.TXT", true},  // what follows "*" in its field is ignored
        {"????????.???", "ANYNAME.EXT", true},
        {"A?", "A", true},
        {"A?", "ABC", false},
        {"B.TXT", "B.TXT", true},
        {"B.TXT", "B.TX", false},
    };
    for (const Case& c : cases) {
        // A pattern that cannot be parsed gives an empty optional, so it has to be checked before
        // it is dereferenced below.
        const std::optional<EntryName> pattern = searchPattern(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(matchesPattern(*pattern, entryName(c.name)), c.matches)
            << c.pattern << " against " << c.name;
    }
    EXPECT_FALSE(searchPattern("A.B.C"));
    EXPECT_FALSE(searchPattern("A|B.*"));
}

}  // namespace
}  // namespace talven::platform
