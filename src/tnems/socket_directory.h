#pragma once
// The directory of tnems's socket: "tnems-PID-XXXXXX" in the host's temporary directory, of
// mode 0700, holding only the socket "ems". A tnems removes it when its command ends, but one
// that is killed (SIGKILL) cannot; the owner's process id in the name lets a later tnems tell
// such a directory from a live one and remove it.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tnems {

// The name of the socket in its directory.
inline constexpr const char* kSocketName = "ems";

// The directory socket directories are made in: the host's temporary directory ($TMPDIR), or
// /tmp when a socket address under it would be too long.
std::filesystem::path socketDirectoryBase();

// Makes a fresh socket directory for process `owner` under `base`; empty when it cannot.
std::string makeSocketDirectory(const std::filesystem::path& base, pid_t owner);

// Removes the socket directories under `base` left by a tnems that is gone: a directory of
// this user named as makeSocketDirectory names them, whose owner process does not exist, that
// holds nothing but a socket nobody listens on (or nothing at all). Anything else is left
// alone. How many were removed.
int removeStaleSocketDirectories(const std::filesystem::path& base);

}  // namespace tnems
