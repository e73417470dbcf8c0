/*
 * Makes the directory that holds a driver's socket and clears away those whose owner has died. The
 * name carries the whole record: makeSocketDirectory writes the owner's process id into it, and
 * ownerOf reads it back during a sweep. The sweep first collects matching names, then puts each
 * through a chain of checks that ends in deletion. No state is kept between calls, and a doubtful
 * answer leaves the directory standing.
 */
#include "tnems/socket_directory.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tnems {

namespace {

constexpr std::string_view kPrefix = "tnems-";
constexpr std::size_t kUniqueChars = 6;  // mkdtemp's "XXXXXX"

// The owner's process id in a socket directory's name, if it is one.
std::optional<pid_t> ownerOf(std::string_view name) {
    if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    const std::size_t dash = name.find('-');
    // For "tnems-1234-Ab3xYz" the rest is "1234-Ab3xYz": the dash is at 4 and the size is 4 + 1 +
    // 6 = 11, so it passes.
    if (dash == std::string_view::npos || dash == 0 || name.size() != dash + 1 + kUniqueChars) {
        return std::nullopt;
    }
    for (char c : name.substr(dash + 1)) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alphanumeric) return std::nullopt;
    }
    pid_t pid = 0;
    const char* digits = name.data();
    const auto [end, error] = std::from_chars(digits, digits + dash, pid);
    // A number too large for pid_t sets error, and other characters among the digits stop the
    // parse before the dash. A leading zero is refused because std::to_string writes none.
    if (error != std::errc() || end != digits + dash || pid <= 0 || digits[0] == '0') {
        return std::nullopt;
    }
    return pid;
}

bool processExists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;  // EPERM: it exists, as someone else's
}

// Whether something accepts connections at the socket: a tnems whose process id means
// nothing here (another process namespace sharing the directory) still counts as alive.
bool somebodyListens(const std::string& path) {
    sockaddr_un where{};
    if (path.size() >= sizeof where.sun_path) return true;  // not ours to judge
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, path.data(), path.size());
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return true;
    const bool connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    // Saved at once, since close may overwrite errno.
    const int error = errno;
    ::close(probe);
    // A refused connection is the one proof that nobody listens; other failures, such as a full
    // backlog, count as alive.
    return connected || error != ECONNREFUSED;
}

bool removeIfStale(const std::filesystem::path& directory, pid_t owner) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link with a matching name fails the directory
    // test.
    if (::lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return false;
    }
    if (owner == ::getpid() || processExists(owner)) return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().filename() != kSocketName) return false;
    }
    // A directory that could not be opened gives a loop without entries and would otherwise pass
    // for an empty one.
    if (error) return false;
    const std::string socket = (directory / kSocketName).string();
    if (::lstat(socket.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || somebodyListens(socket)) return false;
        if (::unlink(socket.c_str()) != 0) return false;
    }
    // rmdir fails on a directory that is not empty, so a file added since the listing keeps it in
    // place.
    return ::rmdir(directory.c_str()) == 0;
}

}  // namespace

std::filesystem::path socketDirectoryBase() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return "/tmp";
    // The longest name: "tnems-" and a process id of up to ten digits, "-XXXXXX", "/ems".
    const std::size_t longest = base.string().size() + 1 + kPrefix.size() + 10 + 1 + kUniqueChars +
                                1 + std::strlen(kSocketName);
    // The parts after the base add up to 28 characters, and reaching the size of sun_path is
    // already too long because the terminating zero needs a byte.
    if (longest >= sizeof(sockaddr_un::sun_path)) return "/tmp";
    return base;
}

std::string makeSocketDirectory(const std::filesystem::path& base, pid_t owner) {
    std::string pattern =
        (base / (std::string(kPrefix) + std::to_string(owner) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters inside pattern itself, so pattern then holds the real
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

int removeStaleSocketDirectories(const std::filesystem::path& base) {
    // The names first: the directory is not changed while it is read.
    std::vector<std::pair<std::filesystem::path, pid_t>> candidates;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        if (const std::optional<pid_t> owner = ownerOf(entry.path().filename().string())) {
            candidates.emplace_back(entry.path(), *owner);
        }
    }
    int removed = 0;
    for (const auto& [directory, owner] : candidates) {
        if (removeIfStale(directory, owner)) ++removed;
    }
    return removed;
}

}  // namespace tnems
