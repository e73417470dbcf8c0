#pragma once
// The pages of a built-in EMS board and the handles that own them, as every built-in driver
// keeps them: handle 0 is the operating system's own, and pages are handed out lowest first.
// What the pages' bytes live in is each driver's own.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ems.h"

namespace talven::platform {

class EmsBoard {
public:
    // `kilobytes` in 16 KB pages, at most 2048 (LIM 3.2 addresses 32 MB).
    explicit EmsBoard(std::uint32_t kilobytes);

    std::uint16_t totalPages() const { return totalPages_; }
    std::uint16_t freePages() const;

    // Function 43h's checks (zero pages, more than the board or than is free, no handle left)
    // and its choice of pages; the status it answers.
    std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle);

    // The board pages of an open handle in logical order, or nullptr when it is not open.
    const std::vector<std::uint16_t>* pagesOf(std::uint16_t handle) const;

    // Closes an open handle, after `release` has seen each of its board pages; the status.
    template <typename Release>
    std::uint8_t deallocate(std::uint16_t handle, Release release);

    // The board page of `count` consecutive logical pages of a handle from `logical`, when
    // they lie side by side on the board.
    std::optional<std::uint16_t> sideBySide(std::uint16_t handle, std::uint16_t logical,
                                            std::uint16_t count) const;

private:
    std::uint16_t totalPages_ = 0;
    std::vector<bool> pageUsed_;
    std::vector<std::vector<std::uint16_t>> handles_;
    std::vector<bool> handleOpen_;
};

template <typename Release>
std::uint8_t EmsBoard::deallocate(std::uint16_t handle, Release release) {
    const std::vector<std::uint16_t>* owned = pagesOf(handle);
    if (owned == nullptr) return ems::kInvalidHandle;
    for (const std::uint16_t page : *owned) {
        pageUsed_[page] = false;
        release(page);
    }
    handles_[handle].clear();
    handleOpen_[handle] = false;
    return ems::kOk;
}

}  // namespace talven::platform
