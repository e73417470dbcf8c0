#pragma once
// Pieces the tnems tests share: a page file in memory that counts and fails transfers on
// demand, a page frame, a temporary directory, an EMS call spelled as registers, and a swap
// file's result as an optional.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tnems/ems_emulator.h"
#include "tnems/swap_file.h"

namespace tnems::testing {

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tnems-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Passes transfers on to another page file, logging each one and failing those the plan says.
class CountingFile final : public PageFile {
public:
    enum class Kind { Read, Write };
    struct Transfer {
        Kind kind = Kind::Read;
        std::uint16_t page = 0;
        bool failed = false;
    };
    using Plan = std::function<bool(Kind, std::uint16_t page)>;
    // What a failed read leaves in the first half of the page, as a short read would.
    static constexpr std::uint8_t kFailedReadByte = 0xEE;

    explicit CountingFile(PageFile& inner) : inner_(inner) {}
    bool readPage(std::uint16_t page, std::span<std::uint8_t, kPageBytes> into) override {
        ++reads;
        readPages.push_back(page);
        if (fails(Kind::Read, page)) {
            std::memset(into.data(), kFailedReadByte, kPageBytes / 2);
            return false;
        }
        return inner_.readPage(page, into);
    }
    bool writePage(std::uint16_t page, std::span<const std::uint8_t, kPageBytes> from) override {
        ++writes;
        writtenPages.push_back(page);
        if (fails(Kind::Write, page)) return false;
        return inner_.writePage(page, from);
    }
    Plan plan;
    int reads = 0;
    int writes = 0;
    std::vector<std::uint16_t> readPages;
    std::vector<std::uint16_t> writtenPages;
    std::vector<Transfer> log;

private:
    bool fails(Kind kind, std::uint16_t page) {
        const bool failed = plan && plan(kind, page);
        log.push_back({kind, page, failed});
        return failed;
    }
    PageFile& inner_;
};

// Pages in memory, each filled at the start with a byte of its own number.
class MemoryFile final : public PageFile {
public:
    explicit MemoryFile(std::uint16_t pages) : bytes_(std::size_t{pages} * kPageBytes) {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            bytes_[i] = static_cast<std::uint8_t>(i / kPageBytes + 1);
        }
    }
    bool readPage(std::uint16_t page, std::span<std::uint8_t, kPageBytes> into) override {
        if ((page + 1u) * kPageBytes > bytes_.size()) return false;
        std::memcpy(into.data(), bytes_.data() + std::size_t{page} * kPageBytes, kPageBytes);
        return true;
    }
    bool writePage(std::uint16_t page, std::span<const std::uint8_t, kPageBytes> from) override {
        if ((page + 1u) * kPageBytes > bytes_.size()) return false;
        std::memcpy(bytes_.data() + std::size_t{page} * kPageBytes, from.data(), kPageBytes);
        return true;
    }
    std::span<std::uint8_t> page(std::uint16_t p) {
        return std::span(bytes_).subspan(std::size_t{p} * kPageBytes, kPageBytes);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// A page frame in shared memory, as tnems has it.
class SharedFrame {
public:
    SharedFrame() {
        fd_ = ::memfd_create("tnems-test-frame", MFD_CLOEXEC);
        if (fd_ < 0 || ::ftruncate(fd_, kFrameBytes) != 0) throw std::runtime_error("memfd failed");
        void* m = ::mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
        bytes_ = static_cast<std::uint8_t*>(m);
    }
    ~SharedFrame() {
        ::munmap(bytes_, kFrameBytes);
        ::close(fd_);
    }
    SharedFrame(const SharedFrame&) = delete;
    SharedFrame& operator=(const SharedFrame&) = delete;
    int fd() const { return fd_; }
    std::span<std::uint8_t, kFrameBytes> span() {
        return std::span<std::uint8_t, kFrameBytes>(bytes_, kFrameBytes);
    }
    std::uint8_t* page(int physical) { return bytes_ + physical * kPageBytes; }

private:
    int fd_ = -1;
    std::uint8_t* bytes_ = nullptr;
};

inline Registers ems(std::uint8_t function, std::uint8_t al = 0, std::uint16_t bx = 0,
                     std::uint16_t dx = 0) {
    return Registers{static_cast<std::uint16_t>((function << 8) | al), bx, dx};
}

// The swap file made, or nothing when it could not be (a test asserts on that).
inline std::optional<SwapFile> madeSwapFile(SwapFileResult result) {
    if (SwapFile* file = std::get_if<SwapFile>(&result)) return std::move(*file);
    return std::nullopt;
}

}  // namespace tnems::testing
