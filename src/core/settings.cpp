#include "core/settings.h"

#include <algorithm>
#include <cstring>

namespace talven {

bool isValidRowBytes(std::uint16_t rowBytes) {
    return rowBytes == 128 || rowBytes == 256 || rowBytes == 512 || rowBytes == 1024;
}

Settings::Settings() {
    std::memcpy(&image_[kMarker], "QZT", 3);
    // The two reserved bytes behind the marker: a fixed value, read by nothing.
    image_[3] = 0x01;
    image_[4] = 0x00;
    setTextAttribute(0);
    setDisplayCode(0);
    setTextFont(0);
    std::memcpy(&image_[kHelpName], "HELP.TN", 7);
    setByteAt(kHeadPins, 8);
    setWordAt(kPrinterPort, 0);
    setByteAt(kPrintNegative, 1);
    setWordAt(kPrinterModel, 0);
    setTextScale(1);
    setByteAt(90, 1);
    setRowBytes(128);
    setEmsAllocKB(0);
    setColourPlanes(1);
}

std::span<std::uint8_t, Settings::kMacroSlotBytes> Settings::macroSlot(int digit) {
    std::size_t index = digit == 0 ? 9 : static_cast<std::size_t>(std::clamp(digit, 1, 9) - 1);
    return std::span<std::uint8_t, kMacroSlotBytes>(
        &image_[kMacroSlotsOffset + index * kMacroSlotBytes], kMacroSlotBytes);
}

std::span<const std::uint8_t, Settings::kMacroSlotBytes> Settings::macroSlot(int digit) const {
    std::size_t index = digit == 0 ? 9 : static_cast<std::size_t>(std::clamp(digit, 1, 9) - 1);
    return std::span<const std::uint8_t, kMacroSlotBytes>(
        &image_[kMacroSlotsOffset + index * kMacroSlotBytes], kMacroSlotBytes);
}

std::vector<std::string_view> Settings::repairLoaded() {
    std::vector<std::string_view> repaired;
    // The page geometry is derived from the row length; anything else would cut rows across
    // bands or overrun them.
    if (!isValidRowBytes(rowBytes())) {
        setRowBytes(128);
        repaired.push_back("rowBytes");
    }
    // A macro is played up to its zero; a slot without one would run into the next slot.
    for (int digit = 0; digit <= 9; ++digit) {
        auto slot = macroSlot(digit);
        if (std::find(slot.begin(), slot.end(), 0) == slot.end()) {
            slot[kMacroChars] = 0;
            repaired.push_back("macro slot");
        }
    }
    // The font reference of another build means nothing here; start-up selects font 0 anyway.
    if (textFont() > 4) {
        setTextFont(0);
        repaired.push_back("textFont");
    }
    return repaired;
}

}  // namespace talven
