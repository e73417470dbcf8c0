#pragma once
// A fresh directory under the host's temporary directory, removed with everything in it: where
// the tests put the host ends of printer ports.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace talven::test {

class HostDirectory {
public:
    HostDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talven-out-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~HostDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace talven::test
