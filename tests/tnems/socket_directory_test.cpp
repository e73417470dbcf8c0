// The socket's directory: named for its owner, and removed by a later tnems once that owner is
// gone, while every directory that might still be in use, or is not a tnems's, stays.

#include "tnems/socket_directory.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "tnems/started_program.h"
#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

namespace fs = std::filesystem;

// A socket bound at `path`; listening when `listen`. -1 when that failed.
int boundSocket(const fs::path& path, bool listen) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof where.sun_path) return -1;
    std::memcpy(where.sun_path, text.data(), text.size());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        (listen && ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a killed tnems leaves: its directory and a socket file nobody listens on.
void leaveDeadSocket(const fs::path& directory) {
    fs::create_directory(directory);
    const int fd = boundSocket(directory / kSocketName, false);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

TEST(TnemsSocketDirectory, IsNamedForItsOwnerInTheBase) {
    TempDirectory base;
    const std::string made = makeSocketDirectory(base.path(), 4321);
    ASSERT_FALSE(made.empty());
    const fs::path path(made);
    EXPECT_EQ(path.parent_path(), base.path());
    const std::string name = path.filename().string();
    EXPECT_EQ(name.substr(0, 11), "tnems-4321-");
    EXPECT_EQ(name.size(), 17u);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
    EXPECT_NE(makeSocketDirectory(base.path(), 4321), made);
}

TEST(TnemsSocketDirectory, OnlyThoseOfAGoneOwnerWithNobodyListeningAreRemoved) {
    TempDirectory base;
    TempDirectory elsewhere;
    const fs::path& b = base.path();
    const std::string dead = std::to_string(endedProcessId());
    const std::string alive = std::to_string(::getpid());

    const std::vector<fs::path> stale = {b / ("tnems-" + dead + "-Ab3dE9"),
                                         b / ("tnems-" + dead + "-000000")};
    leaveDeadSocket(stale[0]);
    fs::create_directory(stale[1]);  // killed before its socket was bound

    std::vector<fs::path> kept;
    auto keep = [&](const std::string& name) { return kept.emplace_back(b / name); };
    // A live owner, whatever its socket looks like.
    leaveDeadSocket(keep("tnems-" + alive + "-live00"));
    // A gone owner, by the process ids of this namespace, but someone listens: a tnems of
    // another namespace sharing the directory.
    const fs::path listening = keep("tnems-" + dead + "-listen");
    fs::create_directory(listening);
    const int listener = boundSocket(listening / kSocketName, true);
    ASSERT_GE(listener, 0);
    // More in it than a tnems puts there.
    leaveDeadSocket(keep("tnems-" + dead + "-more00"));
    std::ofstream(kept.back() / "notes.txt") << "mine";
    // An "ems" that is not a socket.
    fs::create_directory(keep("tnems-" + dead + "-file00"));
    std::ofstream(kept.back() / kSocketName) << "not a socket";
    // Names tnems does not make.
    const std::vector<std::string> otherNames = {"tnems-test-Ab12Cd",
                                                 "tnems-" + dead + "-Ab12Cd7",
                                                 "tnems-" + dead + "-Ab12C",
                                                 "tnems-0" + dead + "-Ab12Cd",
                                                 "tnems--Ab12Cd",
                                                 "tnems-" + dead + "x-Ab12Cd",
                                                 "tnems-" + dead + "-Ab 2Cd",
                                                 "other-" + dead + "-Ab12Cd"};
    for (const std::string& name : otherNames) fs::create_directory(keep(name));
    // Not a directory: a file, and a link to an empty directory elsewhere.
    std::ofstream(keep("tnems-" + dead + "-plain0")) << "a file";
    fs::create_directory_symlink(elsewhere.path(), keep("tnems-" + dead + "-link00"));
    // Another user's.
    if (::geteuid() == 0) {
        fs::create_directory(keep("tnems-" + dead + "-nobody"));
        ASSERT_EQ(::chown(kept.back().c_str(), 65534, 65534), 0);
    }

    EXPECT_EQ(removeStaleSocketDirectories(b), 2);
    for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
    for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
    EXPECT_TRUE(fs::exists(listening / kSocketName));
    EXPECT_TRUE(fs::exists(kept.front() / kSocketName));
    EXPECT_TRUE(fs::is_directory(elsewhere.path()));
    ::close(listener);
}

}  // namespace
}  // namespace tnems::testing
