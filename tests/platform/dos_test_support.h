/*
 * Gives each test its own host directory and a Dos on top of it. The free functions work on host
 * files directly, while the fixture's reader goes through Dos, so a test can prepare files on one
 * side and check them on the other. The directory is made when the fixture is constructed and the
 * Dos in SetUp, and a test may replace that Dos with one of another configuration.
 */
#pragma once
// A Dos over a fresh temporary host directory mapped as drive C, for the DOS services' tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/break_signal.h"
#include "platform/dos.h"

namespace talven::platform::testing {

// A directory under the host's temporary directory, removed with everything in it.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talven-dos-XXXXXX").string();
        // mkdtemp overwrites the X characters in place and creates the directory, so it needs the
        // string's own writable buffer.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeHostFile(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

inline std::string readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::set<std::string> hostNames(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class DosTest : public ::testing::Test {
protected:
    DosTest() : root_(temp_.path() / "drive-c") { std::filesystem::create_directories(root_); }
    void SetUp() override { dos_ = std::make_unique<Dos>(config(), breakSignal_); }

    // Drive C on the temporary directory; console output collected in console_.
    DosConfig config() {
        DosConfig config;
        config.drives = {{'C', root_}};
        // The callback keeps a pointer to the fixture, so a Dos built from this configuration must
        // not outlive it.
        config.consoleOut = [this](std::string_view text) { console_ += text; };
        return config;
    }

    // Reads a whole file through DOS.
    std::string readThroughDos(std::string_view path) {
        const DosResult<std::uint16_t> opened = dos_->open(path, access::kRead);
        // A failed open comes back as text, so a comparison with the expected contents fails and
        // shows the error number.
        if (!opened.ok()) return "<open failed " + std::to_string(int(opened.error)) + ">";
        std::string contents;
        std::array<std::uint8_t, 64> buffer{};
        while (contents.size() < kReadLimit) {
            const DosResult<std::uint16_t> got = dos_->read(opened.value, buffer);
            // Zero bytes mean the end of the file. A read error also ends the loop, and what was
            // read so far is returned.
            if (!got.ok() || got.value == 0) break;
            contents.append(reinterpret_cast<const char*>(buffer.data()), got.value);
        }
        dos_->close(opened.value);
        return contents;
    }

    static constexpr std::size_t kReadLimit = 1 << 20;  // a read that never ends is a fault

    // The order of these members matters: root_ is initialised from temp_, and dos_, being last,
    // is destroyed first, while the console text, the break signal and the directory still exist.
    TempDirectory temp_;
    std::filesystem::path root_;
    BreakSignal breakSignal_;
    std::string console_;
    std::unique_ptr<Dos> dos_;
};

}  // namespace talven::platform::testing
