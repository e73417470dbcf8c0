#include "tnems/swap_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tnems {

namespace {

constexpr std::string_view kSwapFileName = "c:\\$$$EMS@@.QZT";
constexpr std::size_t kNameInRoot = 3;  // after "c:\"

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

}  // namespace

std::string swapFileDosName(char drive) {
    std::string name(kSwapFileName);
    name[0] = drive;
    return name;
}

std::filesystem::path swapFileHostPath(const std::filesystem::path& driveRoot) {
    const std::string_view wanted = kSwapFileName.substr(kNameInRoot);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(driveRoot, error)) {
        const std::string name = entry.path().filename().string();
        if (sameNameIgnoringCase(name, wanted)) return entry.path();
    }
    return driveRoot / std::string(wanted);
}

std::optional<SwapFile> SwapFile::create(const std::filesystem::path& hostPath,
                                         std::uint16_t pages) {
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::nullopt;
    SwapFile file(fd, hostPath);
    // The file gets its length by one byte written at the end of the pages. On DOS that makes
    // the file system give the file all its clusters; the host is asked for the same, so that
    // a disk without room for the pages is found now and not in the middle of a map.
    const off_t end = static_cast<off_t>(pages) * kPageBytes;
    const std::uint8_t last = 0;
    if (!transferAll(1, end, [&](std::size_t, off_t at) { return ::pwrite(fd, &last, 1, at); })) {
        return std::nullopt;
    }
    const int reserved = ::posix_fallocate(fd, 0, end + 1);
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) return std::nullopt;
    return file;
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace tnems
