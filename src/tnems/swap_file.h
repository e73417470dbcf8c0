#pragma once
// The swap file: "c:\$$$EMS@@.QZT" with the drive letter of the command line, in that drive's
// root. Logical page s of the swap file is the 16,384 bytes at offset s × 16,384; the file is
// made one byte longer than its pages by writing a byte at their end.
//
// The file is open only in tnems's own process, which makes every transfer itself while it
// serves a call: no other process's handle table is ever involved.
//
// A tnems holds an exclusive lock (flock) on its swap file for as long as it has it, so that a
// tnems started under it on the same drive neither cuts the file back nor deletes it. That one
// takes the next free name instead: "$$$EMS01.QZT", "$$$EMS02.QZT" and so on to
// "$$$EMS99.QZT", names DOS takes as well (the digits stand where the two "@" stood). A file
// of one of these names that nobody holds, left by a tnems that was killed, is taken again.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "tnems/ems_emulator.h"

namespace tnems {

// How many swap file names a drive has: number 0 is "$$$EMS@@.QZT", 1 to 99 "$$$EMSnn.QZT".
inline constexpr unsigned kSwapFileNames = 100;

// The DOS name of swap file `number` on a drive: "c:\$$$EMS@@.QZT" (or "c:\$$$EMSnn.QZT") with
// its first character replaced by the drive letter as given.
std::string swapFileDosName(char drive, unsigned number);

// The host file that name stands for in a drive's root directory. A name that differs only in
// case is the same file on DOS, so an existing one is used under its own host name.
std::filesystem::path swapFileHostPath(const std::filesystem::path& driveRoot, unsigned number);

// Why there is no swap file.
struct SwapFileError {
    enum class Reason : std::uint8_t {
        InUse,       // another tnems holds it
        NoFreeName,  // other tnems hold every name of the drive (`path` is its root)
        CannotOpen,  // no such directory, not writable...
        CannotGrow,  // no room for the pages, or the host's file size limit
    };
    Reason reason = Reason::CannotOpen;
    int hostError = 0;  // the errno value of the failed call, 0 for InUse
    std::filesystem::path path;
    std::uint64_t bytes = 0;  // the length the file was to have

    // The reason as the host tells it: "cannot create PATH: No such file or directory".
    std::string text() const;
};

class SwapFile;
using SwapFileResult = std::variant<SwapFile, SwapFileError>;

class SwapFile final : public PageFile {
public:
    // Creates the file (or cuts an old one back), locks it and makes it `pages` × 16,384 + 1
    // bytes long. A file another tnems holds is left alone (InUse). A file created before a
    // later failure is left where it is.
    static SwapFileResult create(const std::filesystem::path& hostPath, std::uint16_t pages);
    // The same under the first of a drive's names that no other tnems holds.
    static SwapFileResult createInRoot(const std::filesystem::path& driveRoot, std::uint16_t pages);
    SwapFile(SwapFile&& other) noexcept;
    SwapFile& operator=(SwapFile&&) = delete;
    SwapFile(const SwapFile&) = delete;
    SwapFile& operator=(const SwapFile&) = delete;
    ~SwapFile() override;

    bool readPage(std::uint16_t page, std::span<std::uint8_t, kPageBytes> into) override;
    bool writePage(std::uint16_t page, std::span<const std::uint8_t, kPageBytes> from) override;

    // Deletes the file, then closes it (and so gives up the lock): the name is never deleted
    // once another tnems may have taken it.
    void remove();
    const std::filesystem::path& path() const { return path_; }

private:
    SwapFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace tnems
