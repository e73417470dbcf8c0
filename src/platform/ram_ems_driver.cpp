#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ems.h"
#include "platform/ems_board.h"

namespace talven::platform {

// The expanded memory lives in one anonymous memory file; the frame is a 64 KB reservation
// whose four 16 KB physical pages are remapped onto pages of that file. An unmapped physical
// page shows a private page of its own, like an unmapped frame window on a board.
struct RamEmsDriver::Impl {
    explicit Impl(std::uint32_t kilobytes) : pages(kilobytes) {}

    EmsBoard pages;
    int fd = -1;
    std::uint16_t frameSegment = 0;
    std::uint8_t* frameBase = nullptr;
    std::uint8_t* board = nullptr;  // all pages, in board order, when offered in place
    bool holesPunched = true;       // every page given back so far was cleared
};

RamEmsDriver::RamEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment, bool direct)
    : impl_(std::make_unique<Impl>(kilobytes)) {
    const std::uint16_t pages = impl_->pages.totalPages();
    impl_->frameSegment = frameSegment;

    impl_->fd = memfd_create("talven-ems", MFD_CLOEXEC);
    if (impl_->fd < 0) throw std::runtime_error(std::string("EMS memory: ") + std::strerror(errno));
    if (pages > 0 && ftruncate(impl_->fd, static_cast<off_t>(pages) * kEmsPageBytes) != 0) {
        ::close(impl_->fd);
        throw std::runtime_error(std::string("EMS memory: ") + std::strerror(errno));
    }
    void* base =
        mmap(nullptr, kEmsFrameBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        ::close(impl_->fd);
        throw std::runtime_error(std::string("EMS frame: ") + std::strerror(errno));
    }
    impl_->frameBase = static_cast<std::uint8_t*>(base);
    if (direct && pages > 0) {
        void* board = mmap(nullptr, static_cast<std::size_t>(pages) * kEmsPageBytes,
                           PROT_READ | PROT_WRITE, MAP_SHARED, impl_->fd, 0);
        if (board != MAP_FAILED) impl_->board = static_cast<std::uint8_t*>(board);
    }
}

RamEmsDriver::~RamEmsDriver() {
    munmap(impl_->frameBase, kEmsFrameBytes);
    if (impl_->board != nullptr)
        munmap(impl_->board, std::size_t{impl_->pages.totalPages()} * kEmsPageBytes);
    ::close(impl_->fd);
}

std::uint8_t RamEmsDriver::status() {
    return ems::kOk;
}

std::uint8_t RamEmsDriver::pageFrame(std::uint16_t& segment) {
    // This is just the number reported to the caller; the host memory behind the frame is wherever
    // frameBase points.
    segment = impl_->frameSegment;
    return ems::kOk;
}

std::uint8_t RamEmsDriver::pageCounts(std::uint16_t& free, std::uint16_t& total) {
    ++controls_.pageCountCalls;
    total = impl_->pages.totalPages();
    free = impl_->pages.freePages();
    return ems::kOk;
}

std::uint8_t RamEmsDriver::allocate(std::uint16_t pages, std::uint16_t& handle) {
    ++controls_.allocateCalls;
    if (controls_.refuseAllocation) return ems::kHardwareFailure;
    return impl_->pages.allocate(pages, handle);
}

std::uint8_t RamEmsDriver::map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) {
    if (controls_.mapFails()) return ems::kHardwareFailure;
    const std::vector<std::uint16_t>* owned = impl_->pages.pagesOf(handle);
    if (owned == nullptr) return ems::kInvalidHandle;
    if (physical > 3) return ems::kPhysicalPageOutOfRange;
    std::uint8_t* target = impl_->frameBase + std::size_t{physical} * kEmsPageBytes;
    if (logical == 0xFFFF) {
        // Unmapping (an EMS 4.0 extension) leaves a private page in the window.
        void* r = mmap(target, kEmsPageBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return r == MAP_FAILED ? ems::kInternalError : ems::kOk;
    }
    if (logical >= owned->size()) return ems::kLogicalPageOutOfRange;
    off_t offset = static_cast<off_t>((*owned)[logical]) * kEmsPageBytes;
    void* r = mmap(target, kEmsPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, impl_->fd,
                   offset);
    return r == MAP_FAILED ? ems::kInternalError : ems::kOk;
}

std::uint8_t RamEmsDriver::deallocate(std::uint16_t handle) {
    return impl_->pages.deallocate(handle, [&](std::uint16_t page) {
        // Give the memory back and make the page read as zero the next time it is handed out.
        if (fallocate(impl_->fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                      static_cast<off_t>(page) * kEmsPageBytes, kEmsPageBytes) != 0) {
            impl_->holesPunched = false;
        }
    });
}

std::uint8_t RamEmsDriver::version(std::uint8_t& bcd) {
    // Binary-coded decimal, the major version in the high digit: 3.2.
    bcd = 0x32;
    return ems::kOk;
}

bool RamEmsDriver::handsOutClearedPages() const {
    return impl_->holesPunched;
}

std::uint8_t* RamEmsDriver::frame() {
    return impl_->frameBase;
}

std::uint8_t* RamEmsDriver::directPages(std::uint16_t handle, std::uint16_t logical,
                                        std::uint16_t count) {
    if (impl_->board == nullptr) return nullptr;
    const std::optional<std::uint16_t> first = impl_->pages.sideBySide(handle, logical, count);
    if (!first) return nullptr;
    return impl_->board + std::size_t{*first} * kEmsPageBytes;
}

std::unique_ptr<EmsDriver> makeBuiltInEms(std::uint32_t kilobytes, std::uint16_t frameSegment,
                                          bool direct) {
    try {
        return std::make_unique<RamEmsDriver>(kilobytes, frameSegment, direct);
    } catch (const std::runtime_error&) {
        // No memory files or no shared mappings on this host.
        return std::make_unique<CopyingEmsDriver>(kilobytes, frameSegment);
    }
}

}  // namespace talven::platform
