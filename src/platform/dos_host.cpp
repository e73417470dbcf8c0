// The host side of the DOS services: directories listed under their 8.3 names, file attributes
// from permissions, host errors turned into DOS errors and critical errors, DOS time stamps.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/dos_impl.h"
#include "platform/dos_names.h"

namespace talven::platform {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Whether a host entry is one DOS can see, and whether it is a directory. Entries that are
// neither files nor directories (devices, sockets, pipes, dangling links) stay invisible:
// opening them could block or mean nothing on DOS.
std::optional<bool> visibleAsDirectory(int directoryFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type == DT_REG) return false;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return std::nullopt;
    struct stat status {};
    if (::fstatat(directoryFd, entry.d_name, &status, 0) != 0) return std::nullopt;
    if (S_ISDIR(status.st_mode)) return true;
    if (S_ISREG(status.st_mode)) return false;
    return std::nullopt;
}

}  // namespace

Attempt<std::vector<HostEntry>> listHostDirectory(const std::filesystem::path& directory,
                                                  DiskOperation operation) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) {
        const int error = errno;
        if (error == EIO) return hostFailure(error, operation);
        return DosError::PathNotFound;
    }
    std::vector<std::pair<std::string, bool>> found;  // host name, is a directory
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            const int error = errno;
            if (error == 0) break;
            if (error == EIO) return hostFailure(error, operation);
            return DosError::PathNotFound;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::optional<bool> isDirectory = visibleAsDirectory(::dirfd(dir.get()), *entry);
        if (isDirectory) found.emplace_back(name, *isDirectory);
    }
    std::sort(found.begin(), found.end());

    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& [name, isDirectory] : found) names.push_back(name);
    std::vector<HostEntry> entries;
    entries.reserve(found.size());
    // Short names come back in the byte order of the host names, the order of `found`.
    for (ShortNamed& named : assignShortNames(std::move(names))) {
        const bool isDirectory = found[entries.size()].second;
        entries.push_back({std::move(named.hostName), std::move(named.shortName), isDirectory});
    }
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.shortName < b.shortName; });
    return entries;
}

const HostEntry* findEntry(const std::vector<HostEntry>& entries, std::string_view shortName) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const HostEntry& entry) {
        return entry.shortName == shortName;
    });
    return found == entries.end() ? nullptr : &*found;
}

bool isReadOnlyHostFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0 && errno != EROFS;
}

Failure hostFailure(int error, DiskOperation operation) {
    switch (error) {
        case EIO:
            return {DosError::GeneralFailure,
                    isWriting(operation) ? CriticalKind::WriteFault : CriticalKind::ReadFault};
        case EROFS:
            return {DosError::GeneralFailure, CriticalKind::WriteProtect};
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return {DosError::GeneralFailure, CriticalKind::DriveNotReady};
        case ENOENT:
            return {DosError::FileNotFound, std::nullopt};
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return {DosError::PathNotFound, std::nullopt};
        case EMFILE:
        case ENFILE:
            return {DosError::TooManyOpenFiles, std::nullopt};
        default:
            // EACCES, EPERM, EISDIR, EEXIST, ENOSPC (a full directory) and whatever else the host
            // refuses: DOS's answer to all of these is "access denied".
            return {DosError::AccessDenied, std::nullopt};
    }
}

std::pair<std::uint16_t, std::uint16_t> dosTimeAndDate(time_t time) {
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) return {0, (1 << 5) | 1};
    const int year = local.tm_year + 1900;
    // A FAT directory entry holds the years 1980 to 2107.
    if (year < 1980) return {0, (1 << 5) | 1};
    if (year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    const auto timeWord = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                                     (std::min(local.tm_sec, 59) / 2));
    const auto dateWord = static_cast<std::uint16_t>(((year - 1980) << 9) |
                                                     ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {timeWord, dateWord};
}

}  // namespace talven::platform
