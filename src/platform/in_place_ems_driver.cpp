// The built-in EMS driver of a host program that reaches expanded memory only in place.

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/ems.h"
#include "platform/ems_board.h"

namespace talven::platform {

// The board is one private anonymous mapping: the host gives it memory page by page as it is
// first written, and takes it back whole at the end, more cheaply than pages of a memory file.
struct InPlaceEmsDriver::Impl {
    explicit Impl(std::uint32_t kilobytes) : pages(kilobytes) {}

    EmsBoard pages;
    std::uint16_t frameSegment = 0;
    std::uint8_t* board = nullptr;
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kEmsFrameBytes);

    std::size_t boardBytes() const { return std::size_t{pages.totalPages()} * kEmsPageBytes; }
    std::uint8_t* page(std::uint16_t p) const { return board + std::size_t{p} * kEmsPageBytes; }
};

InPlaceEmsDriver::InPlaceEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment)
    : impl_(std::make_unique<Impl>(kilobytes)) {
    impl_->frameSegment = frameSegment;
    if (impl_->pages.totalPages() > 0) {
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
    total = impl_->pages.totalPages();
    free = impl_->pages.freePages();
    return ems::kOk;
}

std::uint8_t InPlaceEmsDriver::allocate(std::uint16_t pages, std::uint16_t& handle) {
    return impl_->pages.allocate(pages, handle);
}

std::uint8_t InPlaceEmsDriver::map(std::uint16_t handle, std::uint16_t /*logical*/,
                                   std::uint8_t physical) {
    if (impl_->pages.pagesOf(handle) == nullptr) return ems::kInvalidHandle;
    if (physical > 3) return ems::kPhysicalPageOutOfRange;
    // No page is ever shown in the frame: the pages are reached in place only.
    return ems::kHardwareFailure;
}

std::uint8_t InPlaceEmsDriver::deallocate(std::uint16_t handle) {
    return impl_->pages.deallocate(handle, [&](std::uint16_t page) {
        // The memory goes back to the host and reads as zero the next time it is handed out.
        if (madvise(impl_->page(page), kEmsPageBytes, MADV_DONTNEED) != 0) {
            std::memset(impl_->page(page), 0, kEmsPageBytes);
        }
    });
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
    const std::optional<std::uint16_t> first = impl_->pages.sideBySide(handle, logical, count);
    return first ? impl_->page(*first) : nullptr;
}

std::unique_ptr<EmsDriver> makeInPlaceEms(std::uint32_t kilobytes, std::uint16_t frameSegment) {
    try {
        return std::make_unique<InPlaceEmsDriver>(kilobytes, frameSegment);
    } catch (const std::bad_alloc&) {
        return makeBuiltInEms(kilobytes, frameSegment, true);
    }
}

}  // namespace talven::platform
