// The built-in EMS driver for hosts that cannot map one memory file twice: every map copies.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/ems.h"

namespace talven::platform {

namespace {
constexpr std::uint16_t kMaxHandles = 255;  // handle 0 is the operating system's own
constexpr std::uint32_t kNoPage = 0xFFFFFFFF;
constexpr std::size_t kPhysicalPages = 4;
}  // namespace

struct CopyingEmsDriver::Impl {
    std::uint16_t totalPages = 0;
    std::uint16_t frameSegment = 0;
    // Every board page, in board order; a page that was never written back holds no memory
    // and reads as zero, so a large board costs nothing until it is used.
    std::vector<std::vector<std::uint8_t>> store;
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kEmsFrameBytes);
    std::array<std::uint32_t, kPhysicalPages> shown{kNoPage, kNoPage, kNoPage, kNoPage};
    std::vector<bool> pageUsed;
    std::vector<std::vector<std::uint16_t>> handles;
    std::vector<bool> handleOpen;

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
    : impl_(std::make_unique<Impl>()) {
    const std::uint32_t pages = std::min<std::uint32_t>(kilobytes / 16, 2048);  // LIM 3.2: 32 MB
    impl_->totalPages = static_cast<std::uint16_t>(pages);
    impl_->frameSegment = frameSegment;
    impl_->store.resize(pages);
    impl_->pageUsed.assign(pages, false);
    impl_->handles.resize(kMaxHandles + 1);
    impl_->handleOpen.assign(kMaxHandles + 1, false);
    impl_->handleOpen[0] = true;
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
    const auto used = std::count(impl_->pageUsed.begin(), impl_->pageUsed.end(), true);
    total = impl_->totalPages;
    free = static_cast<std::uint16_t>(impl_->totalPages - used);
    return ems::kOk;
}

std::uint8_t CopyingEmsDriver::allocate(std::uint16_t pages, std::uint16_t& handle) {
    ++controls_.allocateCalls;
    if (controls_.refuseAllocation) return ems::kHardwareFailure;
    if (pages == 0) return ems::kZeroPages;
    if (pages > impl_->totalPages) return ems::kNotEnoughTotalPages;
    const auto used = std::count(impl_->pageUsed.begin(), impl_->pageUsed.end(), true);
    if (pages > impl_->totalPages - used) return ems::kNotEnoughFreePages;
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

std::uint8_t CopyingEmsDriver::map(std::uint16_t handle, std::uint16_t logical,
                                   std::uint8_t physical) {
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
    if (physical >= kPhysicalPages) return ems::kPhysicalPageOutOfRange;
    const auto& owned = impl_->handles[handle];
    if (logical == 0xFFFF) {
        // Unmapping (an EMS 4.0 extension) leaves the window holding no page.
        impl_->writeBack(physical);
        return ems::kOk;
    }
    if (logical >= owned.size()) return ems::kLogicalPageOutOfRange;
    const std::uint32_t page = owned[logical];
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
    if (handle == 0 || handle > kMaxHandles || !impl_->handleOpen[handle])
        return ems::kInvalidHandle;
    for (std::uint16_t p : impl_->handles[handle]) {
        impl_->pageUsed[p] = false;
        for (std::uint32_t& shown : impl_->shown) {
            if (shown == p) shown = kNoPage;
        }
        // The page reads as zero the next time it is handed out.
        std::vector<std::uint8_t>().swap(impl_->store[p]);
    }
    impl_->handles[handle].clear();
    impl_->handleOpen[handle] = false;
    return ems::kOk;
}

std::uint8_t CopyingEmsDriver::version(std::uint8_t& bcd) {
    bcd = 0x32;
    return ems::kOk;
}

std::uint8_t* CopyingEmsDriver::frame() {
    return impl_->frame.data();
}

}  // namespace talven::platform
