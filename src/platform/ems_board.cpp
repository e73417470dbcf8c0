/*
 * Keeps the books of an EMS board: which pages are in use and which handle owns them, without
 * touching the pages' bytes. A successful allocate marks pages used and lists them under a handle,
 * pagesOf and sideBySide read that list, and deallocate in the header undoes it. The handle is the
 * index into both handle tables.
 */
#include "platform/ems_board.h"

#include <algorithm>

namespace talven::platform {

namespace {
constexpr std::uint16_t kMaxHandles = 255;
constexpr std::uint32_t kMaxPages = 2048;
}  // namespace

EmsBoard::EmsBoard(std::uint32_t kilobytes)
    : totalPages_(static_cast<std::uint16_t>(std::min(kilobytes / 16, kMaxPages))),
      pageUsed_(totalPages_, false),
      handles_(kMaxHandles + 1),
      handleOpen_(kMaxHandles + 1, false) {
    // Marked open so that it is never given out; pagesOf refuses it separately.
    handleOpen_[0] = true;
}

std::uint16_t EmsBoard::freePages() const {
    const auto used = std::count(pageUsed_.begin(), pageUsed_.end(), true);
    return static_cast<std::uint16_t>(totalPages_ - used);
}

std::uint8_t EmsBoard::allocate(std::uint16_t pages, std::uint16_t& handle) {
    if (pages == 0) return ems::kZeroPages;
    if (pages > totalPages_) return ems::kNotEnoughTotalPages;
    // Every check comes before the first change, so a refused request leaves the board and the
    // caller's handle untouched.
    if (pages > freePages()) return ems::kNotEnoughFreePages;
    std::uint16_t h = 1;
    while (h <= kMaxHandles && handleOpen_[h]) ++h;
    if (h > kMaxHandles) return ems::kNoHandles;
    std::vector<std::uint16_t>& owned = handles_[h];
    owned.clear();
    owned.reserve(pages);
    // After a release the free pages may be scattered: with page 1 still in use, a request for two
    // gets 0 and 2, which sideBySide then rejects.
    for (std::uint16_t p = 0; p < totalPages_ && owned.size() < pages; ++p) {
        if (!pageUsed_[p]) {
            pageUsed_[p] = true;
            owned.push_back(p);
        }
    }
    handleOpen_[h] = true;
    handle = h;
    return ems::kOk;
}

const std::vector<std::uint16_t>* EmsBoard::pagesOf(std::uint16_t handle) const {
    if (handle == 0 || handle > kMaxHandles || !handleOpen_[handle]) return nullptr;
    return &handles_[handle];
}

std::optional<std::uint16_t> EmsBoard::sideBySide(std::uint16_t handle, std::uint16_t logical,
                                                  std::uint16_t count) const {
    const std::vector<std::uint16_t>* owned = pagesOf(handle);
    // Widened to size_t so that the sum cannot wrap at 16 bits and pass the bound.
    if (owned == nullptr || count == 0 || std::size_t{logical} + count > owned->size())
        return std::nullopt;
    for (std::uint16_t i = 1; i < count; ++i) {
        if ((*owned)[logical + i] != (*owned)[logical] + i) return std::nullopt;
    }
    return (*owned)[logical];
}

}  // namespace talven::platform
