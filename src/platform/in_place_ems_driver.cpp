// The built-in EMS driver of a host program that reaches expanded memory only in place.

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/ems.h"

namespace talven::platform {

namespace {
constexpr std::uint16_t kMaxHandles = 255;  // handle 0 is the operating system's own
}

// The board is one private anonymous mapping: the host gives it memory page by page as it is
// first written, and takes it back whole at the end, more cheaply than pages of a memory file.
struct InPlaceEmsDriver::Impl {
    std::uint16_t totalPages = 0;
    std::uint16_t frameSegment = 0;
    std::uint8_t* board = nullptr;
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kEmsFrameBytes);
    std::vector<bool> pageUsed;
    std::vector<std::vector<std::uint16_t>> handles;
    std::vector<bool> handleOpen;

    std::size_t boardBytes() const { return std::size_t{totalPages} * kEmsPageBytes; }
    std::uint8_t* page(std::uint16_t p) const { return board + std::size_t{p} * kEmsPageBytes; }
};

InPlaceEmsDriver::InPlaceEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment)
    : impl_(std::make_unique<Impl>()) {
    std::uint32_t pages = kilobytes / 16;
    if (pages > 2048) pages = 2048;  // LIM 3.2 addresses at most 32 MB
    impl_->totalPages = static_cast<std::uint16_t>(pages);
    impl_->frameSegment = frameSegment;
    impl_->pageUsed.assign(pages, false);
    impl_->handles.resize(kMaxHandles + 1);
    impl_->handleOpen.assign(kMaxHandles + 1, false);
    impl_->handleOpen[0] = true;
    if (pages > 0) {
        void* board = mmap(nullptr, impl_->boardBytes(), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (board == MAP_FAILED) throw std::bad_alloc();
        impl_->board = static_cast<std::uint8_t*>(board);
    }
}

InPlaceEmsDriver::~InPlaceEmsDriver() {
    if (impl_->board != nullptr) munmap(impl_->board, impl_->boardBytes());
}

std::uint8_t InPlaceEmsDriver::status() {
    return ems::kOk;
}

std::uint8_t InPlaceEmsDriver::pageFrame(std::uint16_t& segment) {
    segment = impl_->frameSegment;
    return ems::kOk;
}

std::uint8_t InPlaceEmsDriver::pageCounts(std::uint16_t& free, std::uint16_t& total) {
    std::uint16_t used = 0;
    for (bool u : impl_->pageUsed) used = static_cast<std::uint16_t>(used + (u ? 1 : 0));
    total = impl_->totalPages;
    free = static_cast<std::uint16_t>(impl_->totalPages - used);
    return ems::kOk;
}

std::uint8_t InPlaceEmsDriver::allocate(std::uint16_t pages, std::uint16_t& handle) {
    if (pages == 0) return ems::kZeroPages;
    if (pages > impl_->totalPages) return ems::kNotEnoughTotalPages;
    std::uint16_t free = 0, total = 0;
    pageCounts(free, total);
    if (pages > free) return ems::kNotEnoughFreePages;
    std::uint16_t h = 1;
    while (h <= kMaxHandles && impl_->handleOpen[h]) ++h;
    if (h > kMaxHandles) return ems::kNoHandles;
    auto& owned = impl_->handles[h];
    owned.clear();
    owned.reserve(pages);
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

std::uint8_t InPlaceEmsDriver::map(std::uint16_t handle, std::uint16_t /*logical*/,
                                   std::uint8_t physical) {
    if (handle == 0 || handle > kMaxHandles || !impl_->handleOpen[handle])
        return ems::kInvalidHandle;
    if (physical > 3) return ems::kPhysicalPageOutOfRange;
    // No page is ever shown in the frame: the pages are reached in place only.
    return ems::kHardwareFailure;
}

std::uint8_t InPlaceEmsDriver::deallocate(std::uint16_t handle) {
    if (handle == 0 || handle > kMaxHandles || !impl_->handleOpen[handle])
        return ems::kInvalidHandle;
    for (std::uint16_t p : impl_->handles[handle]) {
        impl_->pageUsed[p] = false;
        // The memory goes back to the host and reads as zero the next time it is handed out.
        if (madvise(impl_->page(p), kEmsPageBytes, MADV_DONTNEED) != 0) {
            std::memset(impl_->page(p), 0, kEmsPageBytes);
        }
    }
    impl_->handles[handle].clear();
    impl_->handleOpen[handle] = false;
    return ems::kOk;
}

std::uint8_t InPlaceEmsDriver::version(std::uint8_t& bcd) {
    bcd = 0x32;
    return ems::kOk;
}

std::uint8_t* InPlaceEmsDriver::frame() {
    return impl_->frame.data();
}

std::uint8_t* InPlaceEmsDriver::directPages(std::uint16_t handle, std::uint16_t logical,
                                            std::uint16_t count) {
    if (handle == 0 || handle > kMaxHandles || !impl_->handleOpen[handle]) return nullptr;
    const auto& owned = impl_->handles[handle];
    if (count == 0 || logical + count > owned.size()) return nullptr;
    // The pages must lie side by side on the board.
    for (std::uint16_t i = 1; i < count; ++i) {
        if (owned[logical + i] != owned[logical] + i) return nullptr;
    }
    return impl_->page(owned[logical]);
}

std::unique_ptr<EmsDriver> makeInPlaceEms(std::uint32_t kilobytes, std::uint16_t frameSegment) {
    try {
        return std::make_unique<InPlaceEmsDriver>(kilobytes, frameSegment);
    } catch (const std::bad_alloc&) {
        return makeBuiltInEms(kilobytes, frameSegment, true);
    }
}

}  // namespace talven::platform
