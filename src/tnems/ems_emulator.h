#pragma once
// The LIM EMS 3.2 functions tnems answers: sixteen-kilobyte logical pages kept in a swap file,
// made visible through a 64 KB page frame of four physical pages. Mapping a page writes the
// frame page's old contents back to the file (when they changed) and reads the new page in.
//
// Registers in and out are those of interrupt 67h: the function in AH, the status in AH on
// return (0 = success). Handles are numbered from 107 and handed out with their pages as a
// stack; calls for handles whose low byte is 106 or less belong to a driver installed before
// this one and are passed to it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tnems {

inline constexpr std::uint32_t kPageBytes = 16384;
inline constexpr int kPhysicalPages = 4;
inline constexpr std::uint32_t kFrameBytes = kPhysicalPages * kPageBytes;
inline constexpr std::uint16_t kMinPages = 4;
inline constexpr std::uint16_t kMaxPages = 128;
inline constexpr std::uint16_t kFirstHandle = 107;
inline constexpr int kMaxHandles = 20;
// The segment reported by function 41h. The frame is shared memory on the host; the virtual
// PC keeps E000h free for a page frame, so that is where this one claims to be.
inline constexpr std::uint16_t kFrameSegment = 0xE000;

namespace status {
inline constexpr std::uint8_t kOk = 0x00;
inline constexpr std::uint8_t kInternalError = 0x80;
inline constexpr std::uint8_t kHardwareFailure = 0x81;
inline constexpr std::uint8_t kInvalidHandle = 0x83;
inline constexpr std::uint8_t kUndefinedFunction = 0x84;
inline constexpr std::uint8_t kNoHandles = 0x85;
inline constexpr std::uint8_t kNotEnoughPages = 0x87;
inline constexpr std::uint8_t kZeroPages = 0x89;
inline constexpr std::uint8_t kLogicalPageOutOfRange = 0x8A;
inline constexpr std::uint8_t kPhysicalPageOutOfRange = 0x8B;
inline constexpr std::uint8_t kNoSavedMap = 0x8E;
}  // namespace status

struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t dx = 0;
    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
    bool operator==(const Registers&) const = default;
};

// Where the pages live. A read or write either moves the whole page or fails.
class PageFile {
public:
    virtual ~PageFile() = default;
    virtual bool readPage(std::uint16_t page, std::span<std::uint8_t, kPageBytes> into) = 0;
    virtual bool writePage(std::uint16_t page, std::span<const std::uint8_t, kPageBytes> from) = 0;
};

// The interrupt 67h handler that was installed before: its answer, or nothing when there was
// none (or it no longer answers).
using PreviousHandler = std::function<std::optional<Registers>(const Registers&)>;

// The 16-bit sum of a page's bytes, carries discarded.
std::uint16_t byteSum(std::span<const std::uint8_t, kPageBytes> page);

class EmsEmulator {
public:
    EmsEmulator(std::uint16_t totalPages, std::span<std::uint8_t, kFrameBytes> frame,
                PageFile& file, PreviousHandler previous = {});

    Registers call(Registers in);

    // State, for tests and diagnostics.
    std::uint16_t totalPages() const { return totalPages_; }
    std::uint16_t allocatedPages() const { return allocatedPages_; }
    std::uint16_t nextHandle() const { return nextHandle_; }
    std::uint16_t handlesInUse() const { return handlesInUse_; }
    std::uint16_t currentHandle() const { return currentHandle_; }
    // The swap page physical page p holds, if any.
    std::optional<std::uint16_t> resident(int physical) const;
    std::uint32_t pageReads() const { return pageReads_; }
    std::uint32_t pageWrites() const { return pageWrites_; }

private:
    static constexpr std::uint16_t kNoPage = 0xFFFF;
    static constexpr std::uint16_t kSumAfterError = 0xFFFF;

    struct HandleRecord {
        std::uint16_t pageCount = 0;  // 0: the record is free (or released, see below)
        std::uint16_t firstPage = 0;
        std::uint16_t savedHandle = 0;  // currentHandle as stored by function 47h
        // The page last mapped through this handle into each physical page, for function 48h.
        std::array<std::uint16_t, kPhysicalPages> slots{kNoPage, kNoPage, kNoPage, kNoPage};
        // Pages the record holds on the allocation stack. A handle released out of order keeps
        // them (and its number) until every handle above it is released too.
        std::uint16_t reservedPages = 0;
    };

    // What a physical page of the frame holds: the swap page, its byte sum when it was loaded
    // (kSumAfterError after a failed transfer), and a copy of the bytes as they were loaded
    // or last written, the change test that a byte sum alone cannot be.
    struct FrameSlot {
        std::uint16_t page = kNoPage;
        std::uint16_t sum = 0;
    };

    HandleRecord* record(std::uint16_t handle);
    bool ownedByPrevious(std::uint16_t handle) const;
    Registers passToPrevious(const Registers& in);

    std::uint8_t allocate(Registers& io);
    std::uint8_t deallocate(std::uint16_t handle);
    std::uint8_t mapPage(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical);
    std::uint8_t savePageMap(std::uint16_t handle);
    std::uint8_t restorePageMap(std::uint16_t handle);

    // Brings swap page `page` into physical page p: nothing when it is already there, a move
    // when another physical page holds it, otherwise write back and read.
    bool bringIn(std::uint16_t page, int physical);
    bool changed(int physical) const;
    bool writeBack(int physical);
    bool readInto(std::uint16_t page, int physical);
    std::span<std::uint8_t, kPageBytes> framePage(int physical);

    std::uint16_t totalPages_;
    std::span<std::uint8_t, kFrameBytes> frame_;
    PageFile& file_;
    PreviousHandler previous_;

    std::uint16_t allocatedPages_ = 0;
    std::uint16_t nextHandle_ = kFirstHandle;
    std::uint16_t handlesInUse_ = 0;
    std::uint16_t currentHandle_ = 0;
    std::array<HandleRecord, kMaxHandles> handles_{};
    std::array<FrameSlot, kPhysicalPages> slots_{};
    std::array<std::array<std::uint8_t, kPageBytes>, kPhysicalPages> loaded_{};
    std::uint32_t pageReads_ = 0;
    std::uint32_t pageWrites_ = 0;
};

}  // namespace tnems
