#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ems.h"

namespace talven::platform {

namespace {
constexpr std::uint16_t kMaxHandles = 255;  // handle 0 is the operating system's own
}

// The expanded memory lives in one anonymous memory file; the frame is a 64 KB reservation
// whose four 16 KB physical pages are remapped onto pages of that file. An unmapped physical
// page shows a private page of its own, like an unmapped frame window on a board.
struct RamEmsDriver::Impl {
    int fd = -1;
    std::uint16_t totalPages = 0;
    std::uint16_t frameSegment = 0;
    std::uint8_t* frameBase = nullptr;
    std::uint8_t* board = nullptr;  // all pages, in board order, when offered in place
    std::vector<bool> pageUsed;     // per logical page of the board
    std::vector<std::vector<std::uint16_t>> handles;  // board pages owned, per handle
    std::vector<bool> handleOpen;
    bool holesPunched = true;  // every page given back so far was cleared
};

RamEmsDriver::RamEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment, bool direct)
    : impl_(std::make_unique<Impl>()) {
    std::uint32_t pages = kilobytes / 16;
    if (pages > 2048) pages = 2048;  // LIM 3.2 addresses at most 32 MB
    impl_->totalPages = static_cast<std::uint16_t>(pages);
    impl_->frameSegment = frameSegment;
    impl_->pageUsed.assign(pages, false);
    impl_->handles.resize(kMaxHandles + 1);
    impl_->handleOpen.assign(kMaxHandles + 1, false);
    impl_->handleOpen[0] = true;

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
        munmap(impl_->board, static_cast<std::size_t>(impl_->totalPages) * kEmsPageBytes);
    ::close(impl_->fd);
}

std::uint8_t RamEmsDriver::status() {
    return ems::kOk;
}

std::uint8_t RamEmsDriver::pageFrame(std::uint16_t& segment) {
    segment = impl_->frameSegment;
    return ems::kOk;
}

std::uint8_t RamEmsDriver::pageCounts(std::uint16_t& free, std::uint16_t& total) {
    ++controls_.pageCountCalls;
    std::uint16_t used = 0;
    for (bool u : impl_->pageUsed) used = static_cast<std::uint16_t>(used + (u ? 1 : 0));
    total = impl_->totalPages;
    free = static_cast<std::uint16_t>(impl_->totalPages - used);
    return ems::kOk;
}

std::uint8_t RamEmsDriver::allocate(std::uint16_t pages, std::uint16_t& handle) {
    ++controls_.allocateCalls;
    if (controls_.refuseAllocation) return ems::kHardwareFailure;
    if (pages == 0) return ems::kZeroPages;
    if (pages > impl_->totalPages) return ems::kNotEnoughTotalPages;
    std::uint16_t free = 0, total = 0;
    pageCounts(free, total);
    --controls_.pageCountCalls;
    if (pages > free) return ems::kNotEnoughFreePages;
    std::uint16_t h = 1;
    while (h <= kMaxHandles && impl_->handleOpen[h]) ++h;
    if (h > kMaxHandles) return ems::kNoHandles;
    auto& owned = impl_->handles[h];
    owned.clear();
    for (std::uint16_t p = 0; p < impl_->totalPages && owned.size() < pages; ++p) {
        if (!impl_->pageUsed[p]) {
            impl_->pageUsed[p] = true;
            owned.push_back(p);
        }
    }
    impl_->handleOpen[h] = true;
    handle = h;
    return ems::kOk;
}

std::uint8_t RamEmsDriver::map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) {
    ++controls_.mapCalls;
    if (controls_.failMaps > 0) {
        if (controls_.passMaps > 0) {
            --controls_.passMaps;
        } else {
            --controls_.failMaps;
            return ems::kHardwareFailure;
        }
    }
    if (handle == 0 || handle > kMaxHandles || !impl_->handleOpen[handle])
        return ems::kInvalidHandle;
    if (physical > 3) return ems::kPhysicalPageOutOfRange;
    const auto& owned = impl_->handles[handle];
    std::uint8_t* target = impl_->frameBase + std::size_t{physical} * kEmsPageBytes;
    if (logical == 0xFFFF) {
        // Unmapping (an EMS 4.0 extension) leaves a private page in the window.
        void* r = mmap(target, kEmsPageBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return r == MAP_FAILED ? ems::kInternalError : ems::kOk;
    }
    if (logical >= owned.size()) return ems::kLogicalPageOutOfRange;
    off_t offset = static_cast<off_t>(owned[logical]) * kEmsPageBytes;
    void* r = mmap(target, kEmsPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, impl_->fd,
                   offset);
    return r == MAP_FAILED ? ems::kInternalError : ems::kOk;
}

std::uint8_t RamEmsDriver::deallocate(std::uint16_t handle) {
    if (handle == 0 || handle > kMaxHandles || !impl_->handleOpen[handle])
        return ems::kInvalidHandle;
    for (std::uint16_t p : impl_->handles[handle]) {
        impl_->pageUsed[p] = false;
        // Give the memory back and make the page read as zero the next time it is handed out.
        if (fallocate(impl_->fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                      static_cast<off_t>(p) * kEmsPageBytes, kEmsPageBytes) != 0) {
            impl_->holesPunched = false;
        }
    }
    impl_->handles[handle].clear();
    impl_->handleOpen[handle] = false;
    return ems::kOk;
}

std::uint8_t RamEmsDriver::version(std::uint8_t& bcd) {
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
    if (impl_->board == nullptr || handle == 0 || handle > kMaxHandles ||
        !impl_->handleOpen[handle])
        return nullptr;
    const auto& owned = impl_->handles[handle];
    if (count == 0 || logical + count > owned.size()) return nullptr;
    // The pages must lie side by side on the board.
    for (std::uint16_t i = 1; i < count; ++i) {
        if (owned[logical + i] != owned[logical] + i) return nullptr;
    }
    return impl_->board + static_cast<std::size_t>(owned[logical]) * kEmsPageBytes;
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
