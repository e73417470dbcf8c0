#pragma once
// A test system with the work area start-up would take (the LZW area and the I/O buffer), and
// helpers to put files on its drive C, open them and look at page rows.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_access.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "support/test_system.h"

namespace talven::test {

using Bytes = std::vector<std::uint8_t>;

class CodecBench {
public:
    explicit CodecBench(TestSystemOptions options = {}) : t_(options), work_(kWorkAreaBytes, 0x5A) {
        system().start.lzwArea = std::span<std::uint8_t>(work_).first(kLzwAreaBytes);
        system().start.ioBuffer = std::span<std::uint8_t>(work_).subspan(kLzwAreaBytes);
    }

    TestSystem& test() { return t_; }
    System& system() { return t_.system(); }
    PageStore& page() { return t_.page(); }

    std::filesystem::path hostPath(const std::string& name) const { return t_.driveC() / name; }

    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(hostPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    Bytes readFile(const std::string& name) const {
        std::ifstream in(hostPath(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opens C:\NAME as the current file.
    bool open(const std::string& name) {
        setFileSpec(system(), "C:\\" + name);
        return openFile(system());
    }
    bool create(const std::string& name) {
        setFileSpec(system(), "C:\\" + name);
        return createFile(system());
    }

    std::uint8_t* rowAddress(int row) {
        PageStore& p = page();
        p.primaryBand = static_cast<std::int16_t>(row / p.rowsPerBand());
        return p.mapPrimary() + static_cast<std::size_t>(row % p.rowsPerBand()) * p.rowBytes();
    }
    Bytes pageRow(int row) {
        const std::uint8_t* at = rowAddress(row);
        return Bytes(at, at + page().rowBytes());
    }
    void setPageRow(int row, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), rowAddress(row));
    }
    void fillPage(std::uint8_t value) {
        for (int r = 0; r < page().pageRows; ++r) setPageRow(r, Bytes(page().rowBytes(), value));
    }

private:
    TestSystem t_;
    std::vector<std::uint8_t> work_;
};

// Distinct bytes for stream position i, so that a byte placed in the wrong spot shows.
inline std::uint8_t streamByte(std::size_t i) {
    return static_cast<std::uint8_t>((i * 131 + i / 251 + 7) & 0xFF);
}
inline Bytes streamBytes(std::size_t count, std::size_t from = 0) {
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i) b[i] = streamByte(from + i);
    return b;
}

}  // namespace talven::test
