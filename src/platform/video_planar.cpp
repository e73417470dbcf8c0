#include "platform/video_planar.h"

#include <algorithm>
#include <new>

namespace talven::platform {

namespace {

std::uint8_t rotateRight(std::uint8_t value, int count) {
    count &= 7;
    if (count == 0) return value;
    return static_cast<std::uint8_t>((value >> count) | (value << (8 - count)));
}

std::uint8_t spread(std::uint8_t bits, int plane) {
    return ((bits >> plane) & 1) != 0 ? 0xFF : 0x00;
}

}  // namespace

PlanarMemory::PlanarMemory()
    : memory_(static_cast<std::uint8_t*>(std::calloc(kPlanes, kPlaneBytes))), planes_([this] {
          if (!memory_) throw std::bad_alloc();
          std::uint8_t* at = memory_.get();
          return std::array<std::span<std::uint8_t, kPlaneBytes>, kPlanes>{
              std::span<std::uint8_t, kPlaneBytes>(at, kPlaneBytes),
              std::span<std::uint8_t, kPlaneBytes>(at + kPlaneBytes, kPlaneBytes),
              std::span<std::uint8_t, kPlaneBytes>(at + 2 * kPlaneBytes, kPlaneBytes),
              std::span<std::uint8_t, kPlaneBytes>(at + 3 * kPlaneBytes, kPlaneBytes)};
      }()) {
    resetRegisters();
}

void PlanarMemory::resetRegisters() {
    sequencer_ = {};
    sequencer_[kSeqMapMask] = 0x0F;
    graphics_ = {};
    graphics_[kGcColourDontCare] = 0x0F;
    graphics_[kGcBitMask] = 0xFF;
    graphics_[kGcMisc] = 0x05;  // graphics, A000h for 64 KB
    latches_ = {};
}

void PlanarMemory::clearPlanes() {
    // Every mode set clears the planes; the first one, at power-on, finds them clear already.
    if (!written_) return;
    std::fill_n(memory_.get(), std::size_t{kPlanes} * kPlaneBytes, std::uint8_t{0});
    written_ = false;
}

void PlanarMemory::writeSequencer(std::uint8_t value) {
    if (sequencerIndex_ < sequencer_.size()) sequencer_[sequencerIndex_] = value;
}

std::uint8_t PlanarMemory::readSequencer() const {
    return sequencerIndex_ < sequencer_.size() ? sequencer_[sequencerIndex_] : 0xFF;
}

void PlanarMemory::writeGraphics(std::uint8_t value) {
    if (graphicsIndex_ < graphics_.size()) graphics_[graphicsIndex_] = value;
}

std::uint8_t PlanarMemory::readGraphics() const {
    return graphicsIndex_ < graphics_.size() ? graphics_[graphicsIndex_] : 0xFF;
}

std::uint8_t PlanarMemory::read(std::uint16_t offset) {
    for (int p = 0; p < kPlanes; ++p)
        latches_[static_cast<std::size_t>(p)] = planes_[static_cast<std::size_t>(p)][offset];
    if ((graphics_[kGcMode] & 0x08) == 0) return latches_[graphics_[kGcReadMap] & 3];
    // Read mode 1: a bit is set where every plane that takes part matches the compare colour.
    std::uint8_t result = 0xFF;
    const std::uint8_t care = graphics_[kGcColourDontCare];
    const std::uint8_t colour = graphics_[kGcColourCompare];
    for (int p = 0; p < kPlanes; ++p) {
        if (((care >> p) & 1) == 0) continue;
        result = static_cast<std::uint8_t>(
            result & ~(latches_[static_cast<std::size_t>(p)] ^ spread(colour, p)));
    }
    return result;
}

// The function select (data rotate register bits 3-4) combines the data with the latch, then
// the mask chooses per bit between that and the latch unchanged.
std::uint8_t PlanarMemory::combine(int plane, std::uint8_t data, std::uint8_t mask) const {
    const std::uint8_t latch = latches_[static_cast<std::size_t>(plane)];
    switch ((graphics_[kGcDataRotate] >> 3) & 3) {
        case 1:
            data = static_cast<std::uint8_t>(data & latch);
            break;
        case 2:
            data = static_cast<std::uint8_t>(data | latch);
            break;
        case 3:
            data = static_cast<std::uint8_t>(data ^ latch);
            break;
        default:
            break;
    }
    return static_cast<std::uint8_t>((data & mask) | (latch & ~mask));
}

void PlanarMemory::write(std::uint16_t offset, std::uint8_t value) {
    const std::uint8_t enabled = mapMask();
    const std::uint8_t mask = graphics_[kGcBitMask];
    const std::uint8_t setReset = graphics_[kGcSetReset];
    const std::uint8_t enableSetReset = graphics_[kGcEnableSetReset];
    const std::uint8_t rotated = rotateRight(value, graphics_[kGcDataRotate] & 7);
    const int writeMode = graphics_[kGcMode] & 3;
    written_ = true;
    for (int p = 0; p < kPlanes; ++p) {
        if (((enabled >> p) & 1) == 0) continue;
        std::uint8_t& cell = planes_[static_cast<std::size_t>(p)][offset];
        switch (writeMode) {
            case 0: {
                const std::uint8_t data =
                    ((enableSetReset >> p) & 1) != 0 ? spread(setReset, p) : rotated;
                cell = combine(p, data, mask);
                break;
            }
            case 1:
                // The latches are written back as they are: a copy of the bytes last read.
                cell = latches_[static_cast<std::size_t>(p)];
                break;
            case 2:
                cell = combine(p, spread(value, p), mask);
                break;
            default:
                // Write mode 3 (VGA): the rotated byte ANDed with the bit mask selects the bits
                // that take the set/reset colour. The EGA leaves this mode undefined.
                cell = combine(p, spread(setReset, p), static_cast<std::uint8_t>(mask & rotated));
                break;
        }
    }
}

void PlanarMemory::writeBlock(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    written_ = true;
    const std::size_t count = std::min<std::size_t>(bytes.size(), kPlaneBytes - offset);
    const bool plainCopy =
        (graphics_[kGcMode] & 3) == 0 && (graphics_[kGcDataRotate] & 0x1F) == 0 &&
        (graphics_[kGcEnableSetReset] & mapMask()) == 0 && graphics_[kGcBitMask] == 0xFF;
    if (plainCopy) {
        // Write mode 0 with everything passed through: each enabled plane takes the bytes.
        for (int p = 0; p < kPlanes; ++p) {
            if (((mapMask() >> p) & 1) == 0) continue;
            std::copy_n(bytes.begin(), count,
                        planes_[static_cast<std::size_t>(p)].begin() + offset);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) write(static_cast<std::uint16_t>(offset + i), bytes[i]);
}

}  // namespace talven::platform
