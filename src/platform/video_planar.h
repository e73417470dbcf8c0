#pragma once
// EGA/VGA display memory as the processor sees it at A000h: four 64 KB bit planes behind the
// sequencer (index port 3C4h, data 3C5h) and the graphics controller (index port 3CEh, data
// 3CFh). A read loads the four latches with the plane bytes at that offset and returns one
// plane (read mode 0) or the colour-compare result (read mode 1); a write goes to the planes
// enabled by the map mask, built by the write mode from the processor byte, the set/reset
// registers, the data rotate and function select, the bit mask and the latches. The register
// behaviour follows IBM's EGA and VGA technical references.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace talven::platform {

class PlanarMemory {
public:
    static constexpr std::size_t kPlaneBytes = 65536;
    static constexpr int kPlanes = 4;

    // Sequencer and graphics controller register indexes the system and the BIOS use.
    static constexpr std::uint8_t kSeqMapMask = 2;
    static constexpr std::uint8_t kGcSetReset = 0;
    static constexpr std::uint8_t kGcEnableSetReset = 1;
    static constexpr std::uint8_t kGcColourCompare = 2;
    static constexpr std::uint8_t kGcDataRotate = 3;
    static constexpr std::uint8_t kGcReadMap = 4;
    static constexpr std::uint8_t kGcMode = 5;
    static constexpr std::uint8_t kGcMisc = 6;
    static constexpr std::uint8_t kGcColourDontCare = 7;
    static constexpr std::uint8_t kGcBitMask = 8;

    PlanarMemory();

    // The register values a BIOS mode set leaves: all planes enabled, bit mask FFh, write
    // mode 0 with no rotation, replace, set/reset off, read map 0, every plane compared.
    void resetRegisters();
    void clearPlanes();

    std::uint8_t read(std::uint16_t offset);
    void write(std::uint16_t offset, std::uint8_t value);
    // Consecutive offsets from `offset`; the caller keeps the run inside the 64 KB window.
    void writeBlock(std::uint16_t offset, std::span<const std::uint8_t> bytes);

    void selectSequencer(std::uint8_t index) { sequencerIndex_ = index; }
    void writeSequencer(std::uint8_t value);
    std::uint8_t readSequencer() const;
    void selectGraphics(std::uint8_t index) { graphicsIndex_ = index; }
    void writeGraphics(std::uint8_t value);
    std::uint8_t readGraphics() const;
    std::uint8_t sequencerIndex() const { return sequencerIndex_; }
    std::uint8_t graphicsIndex() const { return graphicsIndex_; }

    std::uint8_t mapMask() const { return sequencer_[kSeqMapMask] & 0x0F; }
    std::uint8_t graphicsRegister(std::uint8_t index) const {
        return graphics_[index % graphics_.size()];
    }
    std::uint8_t latch(int plane) const { return latches_[static_cast<std::size_t>(plane & 3)]; }

    // What the display scans: the bytes of one plane, without touching the latches.
    std::span<const std::uint8_t> plane(int index) const {
        return planes_[static_cast<std::size_t>(index & 3)];
    }

private:
    std::uint8_t combine(int plane, std::uint8_t data, std::uint8_t mask) const;

    // The four planes in one block that the host zeroes as it is first touched (calloc): a run
    // that never shows planar graphics never pays for them.
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, FreeBytes> memory_;
    std::array<std::span<std::uint8_t, kPlaneBytes>, kPlanes> planes_;
    bool written_ = false;  // a byte may be set since the planes were last cleared
    std::array<std::uint8_t, kPlanes> latches_{};
    std::array<std::uint8_t, 5> sequencer_{};
    std::array<std::uint8_t, 9> graphics_{};
    std::uint8_t sequencerIndex_ = 0;
    std::uint8_t graphicsIndex_ = 0;
};

}  // namespace talven::platform
