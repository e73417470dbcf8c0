#pragma once
// The swap file: "c:\$$$EMS@@.QZT" with the drive letter of the command line, in that drive's
// root. Logical page s of the swap file is the 16,384 bytes at offset s × 16,384; the file is
// made one byte longer than its pages by writing a byte at their end.
//
// The file is open only in tnems's own process, which makes every transfer itself while it
// serves a call: no other process's handle table is ever involved.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "tnems/ems_emulator.h"

namespace tnems {

// The DOS name of the swap file on a drive: "c:\$$$EMS@@.QZT" with its first character
// replaced by the drive letter as given.
std::string swapFileDosName(char drive);

// The host file that name stands for in a drive's root directory. A name that differs only in
// case is the same file on DOS, so an existing one is used under its own host name.
std::filesystem::path swapFileHostPath(const std::filesystem::path& driveRoot);

class SwapFile final : public PageFile {
public:
    // Creates (or truncates) the file and makes it `pages` × 16,384 + 1 bytes long; nothing
    // when that fails (no room, no such directory, not writable). A file created before the
    // failure is left where it is.
    static std::optional<SwapFile> create(const std::filesystem::path& hostPath,
                                          std::uint16_t pages);
    SwapFile(SwapFile&& other) noexcept;
    SwapFile& operator=(SwapFile&&) = delete;
    SwapFile(const SwapFile&) = delete;
    SwapFile& operator=(const SwapFile&) = delete;
    ~SwapFile() override;

    bool readPage(std::uint16_t page, std::span<std::uint8_t, kPageBytes> into) override;
    bool writePage(std::uint16_t page, std::span<const std::uint8_t, kPageBytes> from) override;

    // Closes and deletes the file.
    void remove();
    const std::filesystem::path& path() const { return path_; }

private:
    SwapFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace tnems
