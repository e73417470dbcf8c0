#pragma once
// The LIM EMS 3.2 interface of interrupt 67h: 16 KB logical pages owned by handles, made
// visible four at a time through a 64 KB page frame. Every function returns the status the
// driver leaves in AH (0 = success). The built-in RAM driver backs the pages with host memory;
// a disk-based driver (tnems) can stand behind the same interface.

#include <cstdint>
#include <memory>
#include <string>

namespace talven::platform {

inline constexpr std::uint32_t kEmsPageBytes = 16384;
inline constexpr std::uint32_t kEmsFrameBytes = 4 * kEmsPageBytes;

namespace ems {
inline constexpr std::uint8_t kOk = 0x00;
inline constexpr std::uint8_t kInternalError = 0x80;
inline constexpr std::uint8_t kHardwareFailure = 0x81;
inline constexpr std::uint8_t kInvalidHandle = 0x83;
inline constexpr std::uint8_t kUndefinedFunction = 0x84;
inline constexpr std::uint8_t kNoHandles = 0x85;
inline constexpr std::uint8_t kNotEnoughTotalPages = 0x87;
inline constexpr std::uint8_t kNotEnoughFreePages = 0x88;
inline constexpr std::uint8_t kZeroPages = 0x89;
inline constexpr std::uint8_t kLogicalPageOutOfRange = 0x8A;
inline constexpr std::uint8_t kPhysicalPageOutOfRange = 0x8B;
}  // namespace ems

class EmsDriver {
public:
    virtual ~EmsDriver() = default;

    virtual std::uint8_t status() = 0;                                               // 40h
    virtual std::uint8_t pageFrame(std::uint16_t& segment) = 0;                      // 41h
    virtual std::uint8_t pageCounts(std::uint16_t& free, std::uint16_t& total) = 0;  // 42h
    virtual std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle) = 0;   // 43h
    virtual std::uint8_t map(std::uint16_t handle, std::uint16_t logical,
                             std::uint8_t physical) = 0;        // 44h
    virtual std::uint8_t deallocate(std::uint16_t handle) = 0;  // 45h
    virtual std::uint8_t version(std::uint8_t& bcd) = 0;        // 46h

    // Host address of the page frame (64 KB, physical pages 0 to 3 in order).
    virtual std::uint8_t* frame() = 0;

    // A host address where `count` consecutive logical pages of a handle can be used in
    // place, without going through the frame, or nullptr. A driver whose memory the host
    // addresses directly offers this; it is coherent with the frame.
    virtual std::uint8_t* directPages(std::uint16_t /*handle*/, std::uint16_t /*logical*/,
                                      std::uint16_t /*count*/) {
        return nullptr;
    }

    // True when every page allocate() hands out reads zero (never used, or cleared when it was
    // given back), so a caller need not clear it; a board whose pages keep old bytes says no.
    virtual bool handsOutClearedPages() const { return false; }
};

// The driver of a tnems the program runs under, when one answers at `address`, with its hook on
// DOS calls (which answers the device check, and is owned by the driver). Nothing where there
// is none, and always nothing on a host without tnems's sockets (the browser).
class DosCallHook;
struct TnemsConnection {
    std::unique_ptr<EmsDriver> driver;
    DosCallHook* deviceHook = nullptr;
};
TnemsConnection connectTnems(const std::string& address);

// Fault injection and call counts for tests of the callers.
struct EmsTestControls {
    int failMaps = 0;               // the next n map calls fail with a hardware error...
    int passMaps = 0;               // ...after letting this many through
    bool refuseAllocation = false;  // function 43h fails
    std::uint32_t mapCalls = 0;
    std::uint32_t allocateCalls = 0;
    std::uint32_t pageCountCalls = 0;

    // Counts a map call; true when it is one of those made to fail.
    bool mapFails() {
        ++mapCalls;
        if (failMaps == 0) return false;
        if (passMaps > 0) {
            --passMaps;
            return false;
        }
        --failMaps;
        return true;
    }
};

// The built-in driver: `kilobytes` of expanded memory in host RAM. Mapping is real aliasing
// (the frame's physical pages are mapped onto the logical pages' memory), so a page mapped
// into two physical pages shows the same bytes in both, exactly as on an EMS board.
// Needs memory files and shared mappings of the host: where they are missing (the browser), the
// constructor throws and the copying driver below stands in.
class RamEmsDriver final : public EmsDriver {
public:
    // With `direct`, the pages are also offered in place (directPages).
    explicit RamEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment = 0xE000,
                          bool direct = true);
    ~RamEmsDriver() override;
    RamEmsDriver(const RamEmsDriver&) = delete;
    RamEmsDriver& operator=(const RamEmsDriver&) = delete;

    std::uint8_t status() override;
    std::uint8_t pageFrame(std::uint16_t& segment) override;
    std::uint8_t pageCounts(std::uint16_t& free, std::uint16_t& total) override;
    std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle) override;
    std::uint8_t map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) override;
    std::uint8_t deallocate(std::uint16_t handle) override;
    std::uint8_t version(std::uint8_t& bcd) override;
    std::uint8_t* frame() override;
    std::uint8_t* directPages(std::uint16_t handle, std::uint16_t logical,
                              std::uint16_t count) override;
    bool handsOutClearedPages() const override;

    EmsTestControls& testControls() { return controls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    EmsTestControls controls_;
};

// The built-in driver where the host cannot alias memory: the pages live in one block of host
// memory, and every map copies the physical page's bytes back to the page it showed and the new
// page's bytes in. A page lives in one physical page at a time, as under tnems: mapping it into
// a second one moves it there. Pages are never offered in place.
class CopyingEmsDriver final : public EmsDriver {
public:
    explicit CopyingEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment = 0xE000);
    ~CopyingEmsDriver() override;
    CopyingEmsDriver(const CopyingEmsDriver&) = delete;
    CopyingEmsDriver& operator=(const CopyingEmsDriver&) = delete;

    std::uint8_t status() override;
    std::uint8_t pageFrame(std::uint16_t& segment) override;
    std::uint8_t pageCounts(std::uint16_t& free, std::uint16_t& total) override;
    std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle) override;
    std::uint8_t map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) override;
    std::uint8_t deallocate(std::uint16_t handle) override;
    std::uint8_t version(std::uint8_t& bcd) override;
    std::uint8_t* frame() override;
    bool handsOutClearedPages() const override { return true; }

    EmsTestControls& testControls() { return controls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    EmsTestControls controls_;
};

// The built-in driver of a host program that reaches its pages only in place, as the
// converter's page store does with no DOS program beside it: the board is one block of private
// host memory, cheaper to fill and to give back than pages of a memory file, and nothing is
// aliased. Pages are always offered in place (a handle's pages lie side by side while the
// board is not cut up by earlier handles); the frame is a block of its own into which no page
// is ever mapped: function 44h answers a hardware failure. Given-back pages read as zero.
class InPlaceEmsDriver final : public EmsDriver {
public:
    explicit InPlaceEmsDriver(std::uint32_t kilobytes, std::uint16_t frameSegment = 0xE000);
    ~InPlaceEmsDriver() override;
    InPlaceEmsDriver(const InPlaceEmsDriver&) = delete;
    InPlaceEmsDriver& operator=(const InPlaceEmsDriver&) = delete;

    std::uint8_t status() override;
    std::uint8_t pageFrame(std::uint16_t& segment) override;
    std::uint8_t pageCounts(std::uint16_t& free, std::uint16_t& total) override;
    std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle) override;
    std::uint8_t map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) override;
    std::uint8_t deallocate(std::uint16_t handle) override;
    std::uint8_t version(std::uint8_t& bcd) override;
    std::uint8_t* frame() override;
    std::uint8_t* directPages(std::uint16_t handle, std::uint16_t logical,
                              std::uint16_t count) override;
    bool handsOutClearedPages() const override { return true; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The built-in driver of `kilobytes`: the aliasing one where the host allows it, otherwise the
// copying one.
std::unique_ptr<EmsDriver> makeBuiltInEms(std::uint32_t kilobytes, std::uint16_t frameSegment,
                                          bool direct);
// The in-place driver of `kilobytes` where the host has one (else the built-in driver in place).
std::unique_ptr<EmsDriver> makeInPlaceEms(std::uint32_t kilobytes, std::uint16_t frameSegment);

}  // namespace talven::platform
