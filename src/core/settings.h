#pragma once
// The settings record: every persistent option in one 1024-byte image, saved verbatim as
// CONFIG.TN. The image is kept as bytes so that the file is read and written as one block and
// reserved bytes are carried unchanged; the accessors give the fields their types (all
// multi-byte fields little-endian).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace talven {

class Settings {
public:
    static constexpr std::size_t kBytes = 1024;
    static constexpr std::size_t kMacroSlots = 10;
    static constexpr std::size_t kMacroSlotBytes = 73;  // 72 characters and the zero
    static constexpr std::size_t kMacroChars = 72;

    // Field offsets in the record and in CONFIG.TN.
    static constexpr std::size_t kMarker = 0;
    static constexpr std::size_t kTextAttribute = 6;
    static constexpr std::size_t kSerialBaud = 8;
    static constexpr std::size_t kBreakPoint = 11;
    static constexpr std::size_t kDisplayCode = 12;
    static constexpr std::size_t kTextFont = 13;
    static constexpr std::size_t kHelpName = 15;
    static constexpr std::size_t kHeadPins = 79;
    static constexpr std::size_t kPrinterPort = 80;
    static constexpr std::size_t kPrintOrientation = 82;
    static constexpr std::size_t kPrintNegative = 83;
    static constexpr std::size_t kSerialFrame = 84;
    static constexpr std::size_t kPrintDensity = 85;
    static constexpr std::size_t kPrinterModel = 86;
    static constexpr std::size_t kTextScale = 88;
    static constexpr std::size_t kRowBytes = 91;
    static constexpr std::size_t kCleanMode = 93;
    static constexpr std::size_t kMacroSlotsOffset = 94;
    static constexpr std::size_t kEmsAllocKB = 824;
    static constexpr std::size_t kQuiet = 834;
    static constexpr std::size_t kScanNegative = 835;
    static constexpr std::size_t kTwoStrikes = 836;
    static constexpr std::size_t kColourPlanes = 837;

    Settings();  // the built-in defaults

    std::span<std::uint8_t, kBytes> bytes() { return image_; }
    std::span<const std::uint8_t, kBytes> bytes() const { return image_; }

    std::uint8_t byteAt(std::size_t offset) const { return image_[offset]; }
    void setByteAt(std::size_t offset, std::uint8_t value) { image_[offset] = value; }
    std::uint16_t wordAt(std::size_t offset) const {
        return static_cast<std::uint16_t>(image_[offset] | (image_[offset + 1] << 8));
    }
    void setWordAt(std::size_t offset, std::uint16_t value) {
        image_[offset] = static_cast<std::uint8_t>(value & 0xFF);
        image_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    std::uint16_t textAttribute() const { return wordAt(kTextAttribute); }
    void setTextAttribute(std::uint16_t v) { setWordAt(kTextAttribute, v); }
    std::uint8_t breakPoint() const { return byteAt(kBreakPoint); }
    void setBreakPoint(std::uint8_t v) { setByteAt(kBreakPoint, v); }
    std::uint8_t displayCode() const { return byteAt(kDisplayCode); }
    void setDisplayCode(std::uint8_t v) { setByteAt(kDisplayCode, v); }
    std::uint16_t textFont() const { return wordAt(kTextFont); }
    void setTextFont(std::uint16_t v) { setWordAt(kTextFont, v); }
    std::uint16_t textScale() const { return wordAt(kTextScale); }
    void setTextScale(std::uint16_t v) { setWordAt(kTextScale, v); }
    std::uint16_t rowBytes() const { return wordAt(kRowBytes); }
    void setRowBytes(std::uint16_t v) { setWordAt(kRowBytes, v); }
    std::int16_t emsAllocKB() const { return static_cast<std::int16_t>(wordAt(kEmsAllocKB)); }
    void setEmsAllocKB(std::int16_t v) { setWordAt(kEmsAllocKB, static_cast<std::uint16_t>(v)); }
    bool quiet() const { return byteAt(kQuiet) != 0; }
    void setQuiet(bool v) { setByteAt(kQuiet, v ? 1 : 0); }
    std::uint8_t colourPlanes() const { return byteAt(kColourPlanes); }
    void setColourPlanes(std::uint8_t v) { setByteAt(kColourPlanes, v); }

    // Macro slot 1-9 (Alt-1 … Alt-9) or 0 (the tenth slot, Alt-0): 73 bytes.
    std::span<std::uint8_t, kMacroSlotBytes> macroSlot(int digit);
    std::span<const std::uint8_t, kMacroSlotBytes> macroSlot(int digit) const;
    bool macroEmpty(int digit) const { return macroSlot(digit)[0] == 0; }

    // Replaces values read from a file that the system could not work with safely by their
    // defaults. Returns the names of the fields that were replaced.
    std::vector<std::string_view> repairLoaded();

private:
    std::array<std::uint8_t, kBytes> image_{};
};

inline constexpr std::string_view kConfigFileName = "CONFIG.TN";

bool isValidRowBytes(std::uint16_t rowBytes);

}  // namespace talven
