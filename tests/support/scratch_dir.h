#pragma once
// A fresh host directory for one program test (HostDirectory: removed with all it holds), with
// the file helpers the tests of talven-convert use.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/host_directory.h"

namespace talven::test {

struct ScratchDir {
    HostDirectory host;
    const std::filesystem::path& dir = host.path();

    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace talven::test
