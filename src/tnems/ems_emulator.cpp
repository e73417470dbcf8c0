#include "tnems/ems_emulator.h"

#include <algorithm>
#include <cstring>

namespace tnems {

namespace {

// Function numbers (AH).
constexpr std::uint8_t kGetStatus = 0x40;
constexpr std::uint8_t kGetPageFrame = 0x41;
constexpr std::uint8_t kGetPageCounts = 0x42;
constexpr std::uint8_t kAllocatePages = 0x43;
constexpr std::uint8_t kMapPage = 0x44;
constexpr std::uint8_t kDeallocatePages = 0x45;
constexpr std::uint8_t kGetVersion = 0x46;
constexpr std::uint8_t kSavePageMap = 0x47;
constexpr std::uint8_t kRestorePageMap = 0x48;
constexpr std::uint8_t kReserved49 = 0x49;
constexpr std::uint8_t kReserved4A = 0x4A;
constexpr std::uint8_t kGetHandleCount = 0x4B;
constexpr std::uint8_t kGetHandlePages = 0x4C;

constexpr std::uint8_t kVersion32 = 0x32;
constexpr std::uint16_t kLastLowHandle = kFirstHandle - 1;

Registers withStatus(Registers r, std::uint8_t status) {
    r.ax = static_cast<std::uint16_t>((status << 8) | r.al());
    return r;
}

bool carriesHandle(std::uint8_t function) {
    switch (function) {
        case kMapPage:
        case kDeallocatePages:
        case kSavePageMap:
        case kRestorePageMap:
        case kReserved49:
        case kReserved4A:
        case kGetHandlePages:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::uint16_t byteSum(std::span<const std::uint8_t, kPageBytes> page) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : page) sum += b;
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

EmsEmulator::EmsEmulator(std::uint16_t totalPages, std::span<std::uint8_t, kFrameBytes> frame,
                         PageFile& file, PreviousHandler previous)
    : totalPages_(totalPages), frame_(frame), file_(file), previous_(std::move(previous)) {}

std::optional<std::uint16_t> EmsEmulator::resident(int physical) const {
    if (physical < 0 || physical >= kPhysicalPages) return std::nullopt;
    const std::uint16_t page = slots_[static_cast<std::size_t>(physical)].page;
    if (page == kNoPage) return std::nullopt;
    return page;
}

EmsEmulator::HandleRecord* EmsEmulator::record(std::uint16_t handle) {
    // The record of handle h sits at position h - 107. A number outside the table (its low
    // byte says it is ours, but no allocation ever gave it) has no record.
    if (handle < kFirstHandle || handle >= kFirstHandle + kMaxHandles) return nullptr;
    return &handles_[handle - kFirstHandle];
}

bool EmsEmulator::ownedByPrevious(std::uint16_t handle) const {
    return (handle & 0xFF) <= kLastLowHandle;
}

Registers EmsEmulator::passToPrevious(const Registers& in) {
    // With no driver before this one the low handles belong to nobody: they are invalid.
    if (previous_) {
        if (std::optional<Registers> answer = previous_(in)) return *answer;
    }
    return withStatus(in, status::kInvalidHandle);
}

Registers EmsEmulator::call(Registers in) {
    const std::uint8_t function = in.ah();
    if (carriesHandle(function) && ownedByPrevious(in.dx)) return passToPrevious(in);

    Registers out = in;
    std::uint8_t result = status::kOk;
    switch (function) {
        case kGetStatus:
            break;
        case kGetPageFrame:
            out.bx = kFrameSegment;
            break;
        case kGetPageCounts:
            out.bx = static_cast<std::uint16_t>(totalPages_ - allocatedPages_);
            out.dx = totalPages_;
            break;
        case kAllocatePages:
            result = allocate(out);
            break;
        case kMapPage:
            result = mapPage(in.dx, in.bx, in.al());
            break;
        case kDeallocatePages:
            result = deallocate(in.dx);
            break;
        case kGetVersion:
            out.ax = kVersion32;
            return out;
        case kSavePageMap:
            result = savePageMap(in.dx);
            break;
        case kRestorePageMap:
            result = restorePageMap(in.dx);
            break;
        case kGetHandleCount:
            out.bx = handlesInUse_;
            break;
        default:  // 49h, 4Ah, 4Ch for our handles, and every function outside 40h..4Ch
            result = status::kUndefinedFunction;
            break;
    }
    return withStatus(out, result);
}

std::uint8_t EmsEmulator::allocate(Registers& io) {
    // The counts are compared as signed 16-bit values, so a count of 8000h or more is "zero or
    // less", not "too many".
    const auto wanted = static_cast<std::int16_t>(io.bx);
    const auto free = static_cast<std::int16_t>(totalPages_ - allocatedPages_);
    if (free < wanted) return status::kNotEnoughPages;
    if (handlesInUse_ >= kMaxHandles) return status::kNoHandles;
    if (wanted <= 0) return status::kZeroPages;
    // Records of handles released out of order still hold their place on the stack.
    HandleRecord* fresh = record(nextHandle_);
    if (fresh == nullptr) return status::kNoHandles;

    *fresh = HandleRecord{};
    fresh->pageCount = static_cast<std::uint16_t>(wanted);
    fresh->reservedPages = fresh->pageCount;
    fresh->firstPage = allocatedPages_;
    io.dx = nextHandle_;
    allocatedPages_ = static_cast<std::uint16_t>(allocatedPages_ + fresh->pageCount);
    ++nextHandle_;
    ++handlesInUse_;
    return status::kOk;
}

std::uint8_t EmsEmulator::deallocate(std::uint16_t handle) {
    HandleRecord* r = record(handle);
    if (r == nullptr || r->pageCount == 0) return status::kInvalidHandle;
    --handlesInUse_;
    r->pageCount = 0;
    r->savedHandle = 0;
    r->slots.fill(kNoPage);
    // The frame is not written back; the physical pages that showed this handle's pages now
    // show nothing, so that a later allocation of the same swap pages never sees them as
    // already loaded and nothing of them is ever written over a new owner's page.
    for (FrameSlot& slot : slots_) {
        if (slot.page != kNoPage && slot.page >= r->firstPage &&
            slot.page < r->firstPage + r->reservedPages) {
            slot = FrameSlot{kNoPage, kSumAfterError};
        }
    }
    // Pages and numbers go back as a stack: the top record and every released record under it.
    while (nextHandle_ > kFirstHandle) {
        HandleRecord& top = handles_[nextHandle_ - 1 - kFirstHandle];
        if (top.pageCount != 0) break;
        allocatedPages_ = static_cast<std::uint16_t>(allocatedPages_ - top.reservedPages);
        top.reservedPages = 0;
        --nextHandle_;
    }
    return status::kOk;
}

std::uint8_t EmsEmulator::mapPage(std::uint16_t handle, std::uint16_t logical,
                                  std::uint8_t physical) {
    currentHandle_ = handle;
    if (physical >= kPhysicalPages) return status::kPhysicalPageOutOfRange;
    HandleRecord* r = record(handle);
    const std::uint16_t count = r != nullptr ? r->pageCount : 0;
    if (static_cast<std::int16_t>(logical) < 0 || logical >= count) {
        return status::kLogicalPageOutOfRange;
    }
    const auto page = static_cast<std::uint16_t>(r->firstPage + logical);
    if (!bringIn(page, physical)) return status::kHardwareFailure;
    r->slots[physical] = page;
    return status::kOk;
}

std::uint8_t EmsEmulator::savePageMap(std::uint16_t handle) {
    HandleRecord* r = record(handle);
    if (r == nullptr) return status::kInvalidHandle;
    r->savedHandle = currentHandle_;
    // Everything the frame shows goes to the file, whichever handle mapped it: whatever the
    // caller maps next, no page written through the frame is lost.
    bool ok = true;
    for (int p = 0; p < kPhysicalPages; ++p) {
        if (!writeBack(p)) ok = false;
    }
    return ok ? status::kOk : status::kHardwareFailure;
}

std::uint8_t EmsEmulator::restorePageMap(std::uint16_t handle) {
    HandleRecord* r = record(handle);
    if (r == nullptr) return status::kInvalidHandle;
    if (r->savedHandle < kFirstHandle) return status::kNoSavedMap;
    currentHandle_ = r->savedHandle;
    const HandleRecord* saved = record(r->savedHandle);
    if (saved == nullptr) return status::kOk;
    bool ok = true;
    for (int p = 0; p < kPhysicalPages; ++p) {
        const std::uint16_t page = saved->slots[static_cast<std::size_t>(p)];
        if (page != kNoPage && !bringIn(page, p)) ok = false;
    }
    return ok ? status::kOk : status::kHardwareFailure;
}

std::span<std::uint8_t, kPageBytes> EmsEmulator::framePage(int physical) {
    return frame_.subspan(static_cast<std::size_t>(physical) * kPageBytes).first<kPageBytes>();
}

bool EmsEmulator::bringIn(std::uint16_t page, int physical) {
    const auto p = static_cast<std::size_t>(physical);
    if (slots_[p].page == page) return true;  // no disk access at all
    if (!writeBack(physical)) return false;

    // A page lives in one physical page at a time. When another one holds it, its bytes (and
    // what is known of their state) move here without touching the disk, and the other
    // physical page holds nothing from then on.
    for (std::size_t q = 0; q < slots_.size(); ++q) {
        if (q == p || slots_[q].page != page) continue;
        std::memcpy(framePage(physical).data(), framePage(static_cast<int>(q)).data(), kPageBytes);
        loaded_[p] = loaded_[q];
        slots_[p] = slots_[q];
        slots_[q] = FrameSlot{kNoPage, kSumAfterError};
        return true;
    }
    return readInto(page, physical);
}

bool EmsEmulator::changed(int physical) const {
    const auto p = static_cast<std::size_t>(physical);
    const std::span<const std::uint8_t, kPageBytes> now =
        frame_.subspan(p * kPageBytes).first<kPageBytes>();
    // The byte sum first; the copy of what was loaded catches the changes it cannot see (two
    // bytes swapped, one byte up and another down by the same amount).
    if (byteSum(now) != slots_[p].sum) return true;
    return std::memcmp(now.data(), loaded_[p].data(), kPageBytes) != 0;
}

bool EmsEmulator::writeBack(int physical) {
    const auto p = static_cast<std::size_t>(physical);
    FrameSlot& slot = slots_[p];
    if (slot.page == kNoPage || !changed(physical)) return true;
    ++pageWrites_;
    if (!file_.writePage(slot.page, framePage(physical))) {
        // The page stays in the frame, marked so that it is written again next time.
        slot.sum = kSumAfterError;
        return false;
    }
    slot.sum = byteSum(framePage(physical));
    std::memcpy(loaded_[p].data(), framePage(physical).data(), kPageBytes);
    return true;
}

bool EmsEmulator::readInto(std::uint16_t page, int physical) {
    const auto p = static_cast<std::size_t>(physical);
    ++pageReads_;
    if (!file_.readPage(page, framePage(physical))) {
        // What the frame page holds now is neither the old page nor the new one: it belongs to
        // no page, so nothing unread is ever written over the file.
        slots_[p] = FrameSlot{kNoPage, kSumAfterError};
        return false;
    }
    slots_[p] = FrameSlot{page, byteSum(framePage(physical))};
    std::memcpy(loaded_[p].data(), framePage(physical).data(), kPageBytes);
    return true;
}

}  // namespace tnems
