// Find first / find next over a host directory, and free space.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

// Checks how a Dos object lists a host directory through findFirst and findNext, and how it
// reports free space. The fixture fills a host tree with plain, long-named and dot-prefixed
// entries, and search() walks a whole listing into a vector, so that a test compares names and
// order in one step. Tests that look at the record itself, or at two searches at once, make the
// calls directly. A search goes on through the caller's FindRecord, so findNext needs a record
// that findFirst has filled.
class DosFind : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        writeHostFile(root_ / "a.pcx", "aaaa");
        writeHostFile(root_ / "B.TXT", "bb");
        writeHostFile(root_ / "README", "r");
        // The short name drops the spaces, folds to upper case and keeps six characters before the
        // tail: LONGPI~1.PCX.
        writeHostFile(root_ / "Long Picture Name.pcx", "long");
        writeHostFile(root_ / ".hidden", "h");
        writeHostFile(root_ / "SUB" / "INNER.PCX", "inner");
        std::filesystem::create_directories(root_ / ".cache");
    }

    // Every name a search returns, in order; `error` receives how it started.
    std::vector<std::string> search(std::string_view pattern, std::uint8_t attributes,
                                    DosError* error = nullptr) {
        std::vector<std::string> names;
        FindRecord record;
        DosError status = dos_->findFirst(pattern, attributes, record);
        if (error != nullptr) *error = status;
        while (status == DosError::None) {
            // Copied out now, because findNext puts the next entry into the same record.
            names.emplace_back(record.name.data());
            status = dos_->findNext(record);
        }
        // A search that started must run out with NoMoreFiles. One that failed to start leaves the
        // list empty and passes here, so callers check its status through `error`.
        EXPECT_TRUE(names.empty() || status == DosError::NoMoreFiles) << int(status);
        return names;
    }
};

using Names = std::vector<std::string>;

// The hidden and directory bits add entries to the plain files, while read-only and archive change
// nothing. The lists are compared in order, so names must arrive sorted by short name.
TEST_F(DosFind, AttributesDecideWhatIsFound) {
    struct Case {
        std::uint8_t attributes;
        Names found;
    };
    // ".cache" is CACHE~1, ".hidden" HIDDEN~1: hidden, and a directory for the first.
    const Case cases[] = {
        {0, {"A.PCX", "B.TXT", "LONGPI~1.PCX", "README"}},
        {attr::kReadOnly | attr::kArchive, {"A.PCX", "B.TXT", "LONGPI~1.PCX", "README"}},
        {attr::kDirectory, {"A.PCX", "B.TXT", "LONGPI~1.PCX", "README", "SUB"}},
        {attr::kHidden, {"A.PCX", "B.TXT", "HIDDEN~1", "LONGPI~1.PCX", "README"}},
        {attr::kHidden | attr::kDirectory,
         {"A.PCX", "B.TXT", "CACHE~1", "HIDDEN~1", "LONGPI~1.PCX", "README", "SUB"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search("C:\\*.*", c.attributes), c.found) << int(c.attributes);
    }
    DosError error = DosError::None;
    EXPECT_TRUE(search("C:\\*.*", attr::kVolume, &error).empty());
    EXPECT_EQ(error, DosError::FileNotFound);
}

TEST_F(DosFind, PatternsSelectByShortName) {
    struct Case {
        const char* pattern;
        Names found;
    };
    // CACHE~1 and HIDDEN~1 have no extension either, but "*" does not return them because these
    // searches leave out the hidden bit.
    const Case cases[] = {
        {"*.PCX", {"A.PCX", "LONGPI~1.PCX"}},
        {"\\*.pc?", {"A.PCX", "LONGPI~1.PCX"}},
        {"?.*", {"A.PCX", "B.TXT"}},
        {"*", {"README", "SUB"}},  // no extension: only names without one
        {"LONG*.*", {"LONGPI~1.PCX"}},
        {"b.txt", {"B.TXT"}},
        {"SUB", {"SUB"}},
        {"SUB\\*.*", {".", "..", "INNER.PCX"}},
        {"sub/../sub/i*.*", {"INNER.PCX"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(c.pattern, attr::kDirectory), c.found) << c.pattern;
    }
}

TEST_F(DosFind, DotEntriesOnlyInSubdirectoriesAndOnlyWithDirectories) {
    EXPECT_EQ(search("SUB\\*.*", 0), Names{"INNER.PCX"});
    EXPECT_EQ(search("SUB\\*.*", attr::kDirectory), (Names{".", "..", "INNER.PCX"}));
    EXPECT_EQ(search("SUB\\*.PCX", attr::kDirectory), Names{"INNER.PCX"});
    const Names root = search("*.*", attr::kDirectory);
    EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
    EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);

    FindRecord record;
    ASSERT_EQ(dos_->findFirst("SUB\\*.*", attr::kDirectory, record), DosError::None);
    // The first entry here is ".", so this pins down what a dot entry reports.
    EXPECT_EQ(record.attribute, attr::kDirectory);
    EXPECT_EQ(record.size, 0u);
}

// Reads the fields in the time zone in force at the call, so a TimeZone must be set up before it.
// The -1 lets mktime work out daylight saving itself.
time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Sets access and modification time alike. A failed ASSERT leaves only this helper, and the
// calling test runs on.
void setModified(const std::filesystem::path& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Puts the process into a time zone far from UTC while it lives, so that local time shows.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        // An unset TZ is not the same as an empty one, so a variable that was missing is removed
        // again.
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST_F(DosFind, EntriesCarryAttributeSizeAndDosTimeStamp) {
    // In POSIX notation the minus means ahead of UTC, here by nine hours. A stamp wrongly made
    // from UTC would show 04:45 for a.pcx instead of 13:45.
    const TimeZone tokyo("JST-9");
    setModified(root_ / "a.pcx", localTime(2003, 6, 15, 13, 45, 23));
    setModified(root_ / "B.TXT", localTime(1975, 3, 1, 12, 0, 0));
    std::filesystem::permissions(root_ / "B.TXT", std::filesystem::perms::owner_read);
    setModified(root_ / "SUB", localTime(1999, 12, 31, 23, 59, 58));

    struct Expected {
        const char* pattern;
        std::uint8_t attribute;
        std::uint32_t size;
        std::uint16_t time;
        std::uint16_t date;
    };
    // Time packs hours, minutes and two-second units; date packs years since 1980, month and day.
    // The 23 seconds of a.pcx become 11, so its time is 6DABh, and 2003 is stored as 23.
    const Expected cases[] = {
        {"A.PCX", attr::kArchive, 4, (13 << 11) | (45 << 5) | 11, (23 << 9) | (6 << 5) | 15},
        // Before 1980: the earliest stamp DOS can hold.
        {"B.TXT", attr::kArchive | attr::kReadOnly, 2, 0, (0 << 9) | (1 << 5) | 1},
        {"SUB", attr::kDirectory, 0, (23 << 11) | (59 << 5) | 29, (19 << 9) | (12 << 5) | 31},
    };
    for (const Expected& c : cases) {
        FindRecord record;
        // Clears out any zeros already in the name, so the terminator has to come from findFirst.
        record.name.fill('#');
        ASSERT_EQ(dos_->findFirst(c.pattern, attr::kDirectory, record), DosError::None)
            << c.pattern;
        EXPECT_EQ(record.attribute, c.attribute) << c.pattern;
        EXPECT_EQ(record.size, c.size) << c.pattern;
        EXPECT_EQ(record.time, c.time) << c.pattern;
        EXPECT_EQ(record.date, c.date) << c.pattern;
        const std::string name(record.name.data());
        EXPECT_EQ(name, c.pattern);
        EXPECT_EQ(record.name[name.size()], '\0');
        EXPECT_EQ(dos_->findNext(record), DosError::NoMoreFiles);
    }
}

TEST_F(DosFind, EndsWithNoMoreFilesAndStartsWithFileOrPathNotFound) {
    DosError error = DosError::None;
    EXPECT_TRUE(search("*.GIF", attr::kDirectory, &error).empty());
    EXPECT_EQ(error, DosError::FileNotFound);
    // A missing directory is told apart from an existing one in which nothing matches.
    EXPECT_TRUE(search("NOPE\\*.*", attr::kDirectory, &error).empty());
    EXPECT_EQ(error, DosError::PathNotFound);
    EXPECT_TRUE(search("X:\\*.*", 0, &error).empty());
    EXPECT_EQ(error, DosError::InvalidDrive);

    FindRecord record;
    ASSERT_EQ(dos_->findFirst("B.TXT", 0, record), DosError::None);
    EXPECT_EQ(dos_->findNext(record), DosError::NoMoreFiles);
    // A finished search stays finished however often it is asked again.
    EXPECT_EQ(dos_->findNext(record), DosError::NoMoreFiles);
}

TEST_F(DosFind, SearchesAreIndependentAndKeepTheirListing) {
    FindRecord outer;
    FindRecord inner;
    ASSERT_EQ(dos_->findFirst("*.*", 0, outer), DosError::None);
    EXPECT_STREQ(outer.name.data(), "A.PCX");
    ASSERT_EQ(dos_->findFirst("SUB\\*.*", 0, inner), DosError::None);
    EXPECT_STREQ(inner.name.data(), "INNER.PCX");
    // A listing does not change under a search that is under way.
    std::filesystem::remove(root_ / "B.TXT");
    // Sorts between A.PCX and B.TXT, so a search that read the directory again would return it
    // next. Instead the deleted B.TXT still appears.
    writeHostFile(root_ / "AAAA.PCX", "");
    ASSERT_EQ(dos_->findNext(outer), DosError::None);
    EXPECT_STREQ(outer.name.data(), "B.TXT");
    EXPECT_EQ(dos_->findNext(inner), DosError::NoMoreFiles);
    ASSERT_EQ(dos_->findNext(outer), DosError::None);
    EXPECT_STREQ(outer.name.data(), "LONGPI~1.PCX");
}

TEST_F(DosFind, FreeSpaceCountsHostBlocksInClustersOf32KB) {
    const DosResult<FreeSpace> space = dos_->freeSpace('c');
    ASSERT_TRUE(space.ok());
    EXPECT_EQ(space.value.bytesPerSector, 512);
    EXPECT_EQ(space.value.sectorsPerCluster, 64);
    struct statvfs host {};
    ASSERT_EQ(::statvfs(root_.c_str(), &host), 0);
    // Converts host blocks to 32768-byte clusters, capped at 65535: a million 4096-byte blocks
    // make 125000 clusters and are reported as 65535.
    const auto clusters = [&](std::uint64_t blocks) {
        return std::min<std::uint64_t>(blocks * host.f_frsize / 32768, 65535);
    };
    // Other programs may write meanwhile: allow a few clusters of difference.
    EXPECT_NEAR(double(space.value.freeClusters), double(clusters(host.f_bavail)), 64.0);
    // Writes by other programs change the free count but not the size of the file system, so the
    // total is compared exactly.
    EXPECT_EQ(space.value.totalClusters, clusters(host.f_blocks));
    EXPECT_LE(space.value.freeClusters, space.value.totalClusters);
    EXPECT_EQ(dos_->freeSpace('Q').error, DosError::InvalidDrive);
}

}  // namespace
}  // namespace talven::platform::testing
