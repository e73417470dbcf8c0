// The built-in EMS driver for hosts that cannot map one memory file twice: every map copies.

#include <array>
#include <cstring>
#include <vector>

#include "platform/ems.h"
#include "platform/ems_board.h"

namespace talven::platform {

namespace {
constexpr std::uint32_t kNoPage = 0xFFFFFFFF;
constexpr std::size_t kPhysicalPages = 4;
}  // namespace

struct CopyingEmsDriver::Impl {
    explicit Impl(std::uint32_t kilobytes) : pages(kilobytes), store(pages.totalPages()) {}

    EmsBoard pages;
    std::uint16_t frameSegment = 0;
    // Every board page, in board order; a page that was never written back holds no memory
    // and reads as zero, so a large board costs nothing until it is used.
    std::vector<std::vector<std::uint8_t>> store;
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kEmsFrameBytes);
    std::array<std::uint32_t, kPhysicalPages> shown{kNoPage, kNoPage, kNoPage, kNoPage};

    std::uint8_t* framePage(std::size_t physical) {
        return frame.data() + physical * kEmsPageBytes;
    }

    // The physical page's bytes go back to the board page it shows, and it shows none.
    void writeBack(std::size_t physical) {
        if (shown[physical] == kNoPage) return;
        std::vector<std::uint8_t>& page = store[shown[physical]];
        page.resize(kEmsPageBytes);
        std::memcpy(page.data(), framePage(physical), kEmsPageBytes);
        shown[physical] = kNoPage;
    }

    void bringIn(std::uint32_t page, std::size_t physical) {
        if (store[page].empty()) {
            std::memset(framePage(physical), 0, kEmsPageBytes);
        } else {
            std::memcpy(framePage(physical), store[page].data(), kEmsPageBytes);
        }
        shown[physical] = page;
    }
};

CopyingEmsDriver::CopyingEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment)
    : impl_(std::make_unique<Impl>(kilobytes)) {
    impl_->frameSegment = frameSegment;
}

CopyingEmsDriver::~CopyingEmsDriver() = default;

std::uint8_t CopyingEmsDriver::status() {
    return ems::kOk;
}

std::uint8_t CopyingEmsDriver::pageFrame(std::uint16_t& segment) {
    segment = impl_->frameSegment;
    return ems::kOk;
}

std::uint8_t CopyingEmsDriver::pageCounts(std::uint16_t& free, std::uint16_t& total) {
    ++controls_.pageCountCalls;
    total = impl_->pages.totalPages();
    free = impl_->pages.freePages();
    return ems::kOk;
}

std::uint8_t CopyingEmsDriver::allocate(std::uint16_t pages, std::uint16_t& handle) {
    ++controls_.allocateCalls;
    if (controls_.refuseAllocation) return ems::kHardwareFailure;
    return impl_->pages.allocate(pages, handle);
}

std::uint8_t CopyingEmsDriver::map(std::uint16_t handle, std::uint16_t logical,
                                   std::uint8_t physical) {
    if (controls_.mapFails()) return ems::kHardwareFailure;
    const std::vector<std::uint16_t>* owned = impl_->pages.pagesOf(handle);
    if (owned == nullptr) return ems::kInvalidHandle;
    if (physical >= kPhysicalPages) return ems::kPhysicalPageOutOfRange;
    if (logical == 0xFFFF) {
        // Unmapping (an EMS 4.0 extension) leaves the window holding no page.
        impl_->writeBack(physical);
        return ems::kOk;
    }
    if (logical >= owned->size()) return ems::kLogicalPageOutOfRange;
    const std::uint32_t page = (*owned)[logical];
    if (impl_->shown[physical] == page) return ems::kOk;
    impl_->writeBack(physical);
    for (std::size_t q = 0; q < kPhysicalPages; ++q) {
        // Another physical page holds it: its bytes are the page's newest, and they move here.
        if (impl_->shown[q] == page) impl_->writeBack(q);
    }
    impl_->bringIn(page, physical);
    return ems::kOk;
}

std::uint8_t CopyingEmsDriver::deallocate(std::uint16_t handle) {
    return impl_->pages.deallocate(handle, [&](std::uint16_t page) {
        for (std::uint32_t& shown : impl_->shown) {
            if (shown == page) shown = kNoPage;
        }
        // The page reads as zero the next time it is handed out.
        std::vector<std::uint8_t>().swap(impl_->store[page]);
    });
}

std::uint8_t CopyingEmsDriver::version(std::uint8_t& bcd) {
    bcd = 0x32;
    return ems::kOk;
}

std::uint8_t* CopyingEmsDriver::frame() {
    return impl_->frame.data();
}

}  // namespace talven::platform
