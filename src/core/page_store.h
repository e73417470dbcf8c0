#pragma once
// The virtual page: one bit per pel, `rowBytes` bytes a row, cut into bands of 32768 bytes
// (whole rows only). The first bands are conventional blocks taken at start-up; the rest are
// pairs of 16 KB EMS logical pages seen through the page frame. Two band cursors locate rows;
// the two EMS windows of the frame (physical pages 0-1 and 2-3) are shared so that neither
// cursor ever evicts the band the other one last returned.

#include <array>
#include <cstdint>

#include "core/settings.h"
#include "platform/machine.h"

namespace talven {

inline constexpr std::uint32_t kBandBytes = 32768;
inline constexpr int kMaxBlocks = 20;
inline constexpr int kMinBlocks = 3;
// Row numbers are 16-bit and compared as signed values throughout the system.
inline constexpr std::int32_t kMaxPageRows = 32767;

// How emsAllocate treats the pages it takes: cleared through the frame four at a time, or taken
// as they are, when the driver hands pages out reading zero.
enum class EmsClearing : std::uint8_t { ThroughFrame, AlreadyZero };

// Where a cursor's band is: a conventional block, the low window or the high window.
enum class BandWhere : std::uint8_t { Conventional = 0, LowWindow = 1, HighWindow = 2 };

class PageStore {
public:
    PageStore(platform::Machine& machine, Settings& settings)
        : machine_(machine), settings_(settings) {}

    // ---- Geometry.
    std::uint16_t rowBytes() const { return settings_.rowBytes(); }
    std::uint16_t rowsPerBand() const {
        return static_cast<std::uint16_t>(kBandBytes / rowBytes());
    }
    int blockCount() const { return blockCount_; }
    int bandCount() const { return blockCount_ + emsPages / 2; }
    // pageRows = bandCount × 32768 / rowBytes, capped at 32767 rows.
    void recomputeLength();

    // ---- Memory taken at start-up.
    void addBlock(std::uint16_t segment, std::uint8_t* host);
    std::uint16_t blockSegment(int index) const {
        return blockTable_[static_cast<std::size_t>(index)];
    }

    // Allocates `emsAllocKB` of the settings in EMS pages, clears them and appends their bands.
    // With `EmsClearing::AlreadyZero` the caller vouches that the driver hands its pages out
    // reading zero (EmsDriver::handsOutClearedPages): they are taken as they are, the frame is
    // left alone and neither window record names a band.
    bool emsAllocate(EmsClearing clearing = EmsClearing::ThroughFrame);
    // Gives every EMS page back. The caller recomputes the length and resets the view.
    bool emsRelease();

    // ---- Band cursors. Set the band number, then map; the address stays valid until the same
    // cursor is mapped again.
    std::uint8_t* mapPrimary();
    std::uint8_t* nextPrimary();
    std::uint8_t* prevPrimary();
    std::uint8_t* mapSecondary();
    std::uint8_t* nextSecondary();
    std::uint8_t* prevSecondary();

    // ---- Page-wide operations.
    void erasePage();
    void clearConventional();
    // Erases a page whose every band is known to read zero already (blocks and EMS pages just
    // taken from a fresh virtual PC): only the end stripe is written, nothing is faulted in.
    void eraseClearedPage();

    // Public records, as the system's other parts read and set them.
    std::int16_t pageRows = 0;
    std::uint16_t emsFrame = 0;  // paragraph of the page frame; 0 = no working EMS
    std::uint16_t emsHandle = 0;
    std::uint16_t emsPages = 0;
    std::uint16_t emsFree = 0;
    std::int16_t primaryBand = 0;
    BandWhere primaryWhere = BandWhere::Conventional;
    std::int16_t secondaryBand = 0;
    BandWhere secondaryWhere = BandWhere::Conventional;
    std::int16_t windowLowBand = 0;
    std::int16_t windowHighBand = 0;

    platform::Machine& machine() { return machine_; }

private:
    enum class Cursor { Primary, Secondary };
    std::uint8_t* map(Cursor cursor);
    std::uint8_t* fallback(BandWhere& where);
    bool mapWindow(std::int16_t band, BandWhere window);
    std::uint8_t* windowAddress(BandWhere window);
    void writeStripe();

    platform::Machine& machine_;
    Settings& settings_;
    int blockCount_ = 0;
    std::array<std::uint16_t, kMaxBlocks> blockTable_{};
    std::array<std::uint8_t*, kMaxBlocks> blockHost_{};
};

}  // namespace talven
