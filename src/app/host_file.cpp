#include "app/host_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace talven::app {

std::string hostError(const std::filesystem::path& path) {
    return path.string() + ": " + std::strerror(errno);
}

HostFile openHostFile(const std::filesystem::path& path, const char* mode) {
    return HostFile(std::fopen(path.c_str(), mode), std::fclose);
}

std::optional<std::vector<std::uint8_t>> readHostFile(const std::filesystem::path& path,
                                                      std::string& error) {
    const HostFile file = openHostFile(path, "rb");
    if (!file) {
        error = hostError(path);
        return std::nullopt;
    }
    // In large pieces: a page of PBM is 4 MB.
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    while (true) {
        bytes.resize(std::max<std::size_t>(size * 2, 1 << 16));
        size += std::fread(bytes.data() + size, 1, bytes.size() - size, file.get());
        if (size < bytes.size()) break;
    }
    if (std::ferror(file.get()) != 0) {
        error = hostError(path);
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace talven::app
