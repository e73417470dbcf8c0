#pragma once
// Whole files and host error texts for the picture files read and written on the host side of
// the page (PBM and PNG), outside the virtual PC's DOS.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talven::app {

// "PATH: the host's text for errno".
std::string hostError(const std::filesystem::path& path);

// Every byte of the file; nothing, with hostError() in `error`, when it cannot be read.
std::optional<std::vector<std::uint8_t>> readHostFile(const std::filesystem::path& path,
                                                      std::string& error);

// A host file closed when it goes.
using HostFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
HostFile openHostFile(const std::filesystem::path& path, const char* mode);

}  // namespace talven::app
