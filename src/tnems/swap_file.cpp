#include "tnems/swap_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tnems {

namespace {

constexpr std::string_view kSwapFileName = "c:\\$$$EMS@@.QZT";
constexpr std::size_t kNameInRoot = 3;  // after "c:\"
constexpr std::size_t kNumberAt = 9;    // the "@@" of the name, where a number goes
// A lock can be won on a file whose holder deleted it a moment before; the name is then opened
// again. Each round needs another tnems to end, so a few rounds are plenty.
constexpr int kOpenRounds = 8;

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Moves `bytes` bytes at `offset` with `transfer(done, at)`, which moves what it can of the
// rest (a pread or a pwrite): true when all of them moved.
template <typename Transfer>
bool transferAll(std::size_t bytes, off_t offset, Transfer transfer) {
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = transfer(done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // an error, or the end of the file before the page's end
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class Lock : std::uint8_t { Held, HeldElsewhere };

// An exclusive lock on the open file, without waiting. A file system that keeps no locks at
// all gives the file unguarded, as it would have been without them.
Lock lockFile(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::Held;
    }
}

// Whether the name still stands for the file that is open.
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

std::string swapFileDosName(char drive, unsigned number) {
    std::string name(kSwapFileName);
    name[0] = drive;
    if (number > 0 && number < kSwapFileNames) {
        name[kNumberAt] = static_cast<char>('0' + number / 10);
        name[kNumberAt + 1] = static_cast<char>('0' + number % 10);
    }
    return name;
}

std::filesystem::path swapFileHostPath(const std::filesystem::path& driveRoot, unsigned number) {
    const std::string wanted = swapFileDosName('c', number).substr(kNameInRoot);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(driveRoot, error)) {
        const std::string name = entry.path().filename().string();
        if (sameNameIgnoringCase(name, wanted)) return entry.path();
    }
    return driveRoot / wanted;
}

std::string SwapFileError::text() const {
    std::string host = std::strerror(hostError);
    switch (reason) {
        case Reason::InUse:
            return path.string() + " is in use by another tnems";
        case Reason::NoFreeName:
            return "every swap file name in " + path.string() +
                   " ($$$EMS@@.QZT, $$$EMS01.QZT to $$$EMS99.QZT) is in use by another tnems";
        case Reason::CannotOpen:
            return "cannot create " + path.string() + ": " + host;
        case Reason::CannotGrow:
            return "cannot make " + path.string() + " " + std::to_string(bytes) +
                   " bytes long: " + host;
    }
    return host;
}

SwapFileResult SwapFile::create(const std::filesystem::path& hostPath, std::uint16_t pages) {
    const off_t end = static_cast<off_t>(pages) * kPageBytes;
    SwapFileError failure{SwapFileError::Reason::CannotOpen, 0, hostPath,
                          static_cast<std::uint64_t>(end) + 1};
    for (int round = 0; round < kOpenRounds; ++round) {
        // Not cut back on opening: the file may be another tnems's, with its pages in it.
        const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            failure.hostError = errno;
            return failure;
        }
        SwapFile file(fd, hostPath);
        if (lockFile(fd) == Lock::HeldElsewhere) {
            failure.reason = SwapFileError::Reason::InUse;
            return failure;
        }
        if (!stillNamed(fd, hostPath)) continue;  // its holder deleted it as it ended

        // The file gets its length by one byte written at the end of the pages. On DOS that
        // makes the file system give the file all its clusters; the host is asked for the
        // same, so that a disk without room for the pages is found now and not in the middle
        // of a map.
        failure.reason = SwapFileError::Reason::CannotGrow;
        if (::ftruncate(fd, 0) != 0) {
            failure.hostError = errno;
            return failure;
        }
        const std::uint8_t last = 0;
        errno = 0;
        if (!transferAll(1, end,
                         [&](std::size_t, off_t at) { return ::pwrite(fd, &last, 1, at); })) {
            failure.hostError = errno != 0 ? errno : EIO;
            return failure;
        }
        const int reserved = ::posix_fallocate(fd, 0, end + 1);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            failure.hostError = reserved;
            return failure;
        }
        return file;
    }
    failure.reason = SwapFileError::Reason::InUse;
    return failure;
}

SwapFileResult SwapFile::createInRoot(const std::filesystem::path& driveRoot, std::uint16_t pages) {
    for (unsigned number = 0; number < kSwapFileNames; ++number) {
        SwapFileResult result = create(swapFileHostPath(driveRoot, number), pages);
        const SwapFileError* error = std::get_if<SwapFileError>(&result);
        if (error == nullptr || error->reason != SwapFileError::Reason::InUse) return result;
    }
    return SwapFileError{SwapFileError::Reason::NoFreeName, 0, driveRoot,
                         static_cast<std::uint64_t>(pages) * kPageBytes + 1};
}

SwapFile::SwapFile(SwapFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

SwapFile::~SwapFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool SwapFile::readPage(std::uint16_t page, std::span<std::uint8_t, kPageBytes> into) {
    return fd_ >= 0 &&
           transferAll(kPageBytes, static_cast<off_t>(page) * kPageBytes,
                       [&](std::size_t done, off_t at) {
                           return ::pread(fd_, into.data() + done, kPageBytes - done, at);
                       });
}

bool SwapFile::writePage(std::uint16_t page, std::span<const std::uint8_t, kPageBytes> from) {
    return fd_ >= 0 &&
           transferAll(kPageBytes, static_cast<off_t>(page) * kPageBytes,
                       [&](std::size_t done, off_t at) {
                           return ::pwrite(fd_, from.data() + done, kPageBytes - done, at);
                       });
}

void SwapFile::remove() {
    if (fd_ < 0) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tnems
