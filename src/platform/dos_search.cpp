// Directory search (functions 4Eh and 4Fh) and free space (function 36h).
//
// Find first reads the whole directory once and keeps what matched, so that find next walks a
// listing whose mangled names cannot shift under it while the host directory changes. DOS keeps
// a search's state in the caller's DTA and never hears when a search is given up; a few of the
// latest searches are kept here, and find next on a forgotten one ends it.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/ascii.h"
#include "platform/dos_impl.h"
#include "platform/dos_names.h"

namespace talven::platform {

namespace {

constexpr std::size_t kKeptSearches = 16;
constexpr std::uint8_t kSpecialAttributes = attr::kHidden | attr::kSystem | attr::kDirectory;

// FAT geometry reported for every drive: 512-byte sectors, 32 KB clusters.
constexpr std::uint16_t kBytesPerSector = 512;
constexpr std::uint16_t kSectorsPerCluster = 64;
constexpr std::uint64_t kBytesPerCluster = std::uint64_t{kBytesPerSector} * kSectorsPerCluster;
constexpr std::uint64_t kMaxClusters = 0xFFFF;

// DOS finds normal files always, and an entry with hidden, system or directory attributes
// only when the search asks for each of them.
bool wanted(std::uint8_t entryAttributes, std::uint8_t searchAttributes) {
    return (entryAttributes & kSpecialAttributes & ~searchAttributes) == 0;
}

std::optional<dos_detail::FoundEntry> describe(const std::filesystem::path& host, std::string name,
                                               bool directory, bool hidden) {
    struct stat status {};
    if (::stat(host.c_str(), &status) != 0) return std::nullopt;
    dos_detail::FoundEntry found;
    if (directory) {
        found.attribute = attr::kDirectory;
    } else {
        found.attribute = attr::kArchive;
        if (isReadOnlyHostFile(host)) found.attribute |= attr::kReadOnly;
        found.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(status.st_size), std::numeric_limits<std::uint32_t>::max()));
    }
    if (hidden) found.attribute |= attr::kHidden;
    const auto [time, date] = dosTimeAndDate(status.st_mtime);
    found.time = time;
    found.date = date;
    found.name = std::move(name);
    return found;
}

}  // namespace

void Dos::Impl::fillRecord(const FoundEntry& entry, std::uint32_t id, FindRecord& record) const {
    record.attribute = entry.attribute;
    record.time = entry.time;
    record.date = entry.date;
    record.size = entry.size;
    record.name.fill('\0');
    std::copy_n(entry.name.begin(), std::min(entry.name.size(), record.name.size() - 1),
                record.name.begin());
    record.searchId = id;
}

DosError Dos::findFirst(std::string_view pattern, std::uint8_t attributes, FindRecord& record) {
    impl_->breakSignal.check();
    DosResult<Impl::Target> parsed = impl_->parseTarget(pattern);
    if (!parsed.ok()) return parsed.error;
    const Impl::Target& target = parsed.value;
    const std::optional<EntryName> wildcard =
        target.name.empty() ? std::nullopt : searchPattern(target.name);
    if (!wildcard) return DosError::FileNotFound;
    // A search for the volume label alone: a mapped directory has none.
    if (attributes == attr::kVolume) return DosError::FileNotFound;

    DosResult<Impl::Search> searched = impl_->attempt<Impl::Search>(
        target.drive, DiskOperation::Search, [&]() -> Attempt<Impl::Search> {
            Attempt<std::filesystem::path> directory = impl_->walk(target, DiskOperation::Search);
            if (!directory.ok()) return directory.failure;
            Attempt<std::vector<HostEntry>> listing =
                listHostDirectory(directory.value, DiskOperation::Search);
            if (!listing.ok()) return listing.failure;

            Impl::Search search;
            const auto add = [&](std::optional<Impl::FoundEntry> entry) {
                if (entry && wanted(entry->attribute, attributes)) {
                    search.entries.push_back(std::move(*entry));
                }
            };
            // Every directory but the root starts with "." and "..".
            if (!target.directories.empty() && (attributes & attr::kDirectory) != 0) {
                for (const std::string_view dots : {".", ".."}) {
                    if (!matchesPattern(*wildcard, entryName(dots))) continue;
                    const std::filesystem::path host =
                        dots == "." ? directory.value : directory.value.parent_path();
                    add(describe(host, std::string(dots), true, false));
                }
            }
            for (const HostEntry& entry : listing.value) {
                if (!matchesPattern(*wildcard, entryName(entry.shortName))) continue;
                // Host names that start with a dot are hidden, as the host's own listings keep
                // them.
                add(describe(directory.value / entry.hostName, entry.shortName, entry.directory,
                             entry.hostName.front() == '.'));
            }
            if (search.entries.empty()) return DosError::FileNotFound;
            return search;
        });
    if (!searched.ok()) return searched.error;

    const std::uint32_t id = impl_->nextSearchId++;
    if (impl_->nextSearchId == 0) impl_->nextSearchId = 1;  // 0 is never a search
    impl_->fillRecord(searched.value.entries.front(), id, record);
    searched.value.next = 1;
    auto& searches = impl_->searches;
    searches[id] = std::move(searched.value);
    while (searches.size() > kKeptSearches) searches.erase(searches.begin());
    return DosError::None;
}

DosError Dos::findNext(FindRecord& record) {
    impl_->breakSignal.check();
    const auto found = impl_->searches.find(record.searchId);
    if (found == impl_->searches.end()) return DosError::NoMoreFiles;
    Impl::Search& search = found->second;
    if (search.next >= search.entries.size()) {
        impl_->searches.erase(found);
        return DosError::NoMoreFiles;
    }
    impl_->fillRecord(search.entries[search.next++], record.searchId, record);
    return DosError::None;
}

DosResult<FreeSpace> Dos::freeSpace(char drive) {
    impl_->breakSignal.check();
    const Impl::Drive* mapped = impl_->findDrive(drive);
    if (mapped == nullptr) return {{}, DosError::InvalidDrive};
    const std::filesystem::path root = mapped->root;
    const char letter = asciiUpper(drive);

    return impl_->attempt<FreeSpace>(letter, DiskOperation::FreeSpace, [&]() -> Attempt<FreeSpace> {
        struct statvfs volume {};
        if (::statvfs(root.c_str(), &volume) != 0)
            return hostFailure(errno, DiskOperation::FreeSpace);
        const std::uint64_t unit = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
        const auto clusters = [&](std::uint64_t blocks) {
            return static_cast<std::uint16_t>(
                std::min(blocks * unit / kBytesPerCluster, kMaxClusters));
        };
        FreeSpace space;
        space.sectorsPerCluster = kSectorsPerCluster;
        space.bytesPerSector = kBytesPerSector;
        space.freeClusters = clusters(volume.f_bavail);
        space.totalClusters = clusters(volume.f_blocks);
        return space;
    });
}

}  // namespace talven::platform
