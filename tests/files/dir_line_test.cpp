// The directory list's 32-byte lines: name column with the "." of a file without extension,
// the date with its two-digit year, the size with blanked leading zeros, the directory field,
// and sizes too large for eight digits.

#include "files/dir_line.h"

#include <gtest/gtest.h>

#include <string>

namespace talven {
namespace {

platform::FindRecord entry(std::string_view name, std::uint8_t attribute, int year, int month,
                           int day, std::uint32_t size) {
    platform::FindRecord record;
    std::copy(name.begin(), name.end(), record.name.begin());
    record.attribute = attribute;
    record.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    record.size = size;
    return record;
}

std::string bytesOf(const DirLine& line) {
    return std::string(line.text.data(), line.text.size());
}

TEST(DirLine, LaysOutNameDateAndSizeOrDirectoryField) {
    constexpr std::uint8_t kFile = platform::attr::kArchive;
    constexpr std::uint8_t kDir = platform::attr::kDirectory;
    struct Case {
        platform::FindRecord record;
        std::string line;  // all 32 bytes
    };
    const Case cases[] = {
        {entry("PICTURE.PCX", kFile, 1991, 7, 4, 12345),
         std::string("PICTURE.PCX  07/04/91    12345 ") + '\0'},
        // No extension: a trailing "." keeps the file commands from adding theirs.
        {entry("README", kFile, 2003, 12, 31, 0),
         std::string("README.      12/31/03        0 ") + '\0'},
        {entry("ABCDEFGH", kFile, 1980, 1, 1, 99'999'999),
         std::string("ABCDEFGH.    01/01/80 99999999 ") + '\0'},
        {entry("AVERYL~1.PCX", kFile, 2099, 2, 9, 7),
         std::string("AVERYL~1.PCX 02/09/99        7 ") + '\0'},
        // A directory never gets the ".".
        {entry("SUBDIR", kDir, 2010, 10, 20, 0), "SUBDIR       10/20/10   <Dir>   "},
        {entry("PICS.OLD", kDir, 2024, 3, 5, 0), "PICS.OLD     03/05/24   <Dir>   "},
        // Past eight digits the size is shown in kilobytes, rounded up.
        {entry("BIG.DAT", kFile, 2020, 6, 15, 100'000'000),
         std::string("BIG.DAT      06/15/20   97657K ") + '\0'},
        {entry("HUGE.DAT", kFile, 2020, 6, 15, 0xFFFFFFFFu),
         std::string("HUGE.DAT     06/15/20 4194304K ") + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(c.line.size(), kDirLineBytes);
        const DirLine line = formatDirLine(c.record);
        EXPECT_EQ(bytesOf(line), c.line);
        const bool directory = (c.record.attribute & platform::attr::kDirectory) != 0;
        EXPECT_EQ(line.isDirectory(), directory);
        EXPECT_EQ(line.name(), c.line.substr(0, c.line.find(' ')));
    }
}

TEST(DirLine, ShownTextStopsAtTheZeroOfAFileLine) {
    const DirLine file = formatDirLine(entry("A.PCX", platform::attr::kArchive, 2000, 1, 2, 5));
    EXPECT_EQ(file.shown(), "A.PCX        01/02/00        5 ");
    const DirLine dir = formatDirLine(entry("D", platform::attr::kDirectory, 2000, 1, 2, 0));
    EXPECT_EQ(dir.shown().size(), kDirLineBytes);
}

}  // namespace
}  // namespace talven
