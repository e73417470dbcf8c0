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
    // In one piece when the size is known (a page of PBM is 4 MB: growing the buffer step by
    // step would clear and copy it several times over), straight into the buffer; in growing
    // pieces from a pipe or a file that grows while it is read.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::error_code ec;
    const std::uintmax_t known = std::filesystem::file_size(path, ec);
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    std::size_t next = !ec && known < (std::uintmax_t{1} << 40)
                           ? static_cast<std::size_t>(known) + 1
                           : std::size_t{1} << 16;
    while (true) {
        bytes.resize(std::max(next, std::size_t{1} << 16));
        next = bytes.size() * 2;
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
