/*
 * Turns stored option values into the texts shown for them. Port, density, model, break point and
 * attribute values index a constant table behind a bounds check, and the remaining ones go through
 * a switch with a default. No state is kept, and the views returned point at string literals, so a
 * caller may hold them for as long as it likes.
 */
#include "ui/option_texts.h"

namespace talven {

namespace {

// The LPT ports come first, so COM1 is stored as 3.
constexpr std::array<std::string_view, 6> kPortTexts = {
    "LPT1 selected", "LPT2 selected", "LPT3 selected",
    "COM1 selected", "COM2 selected", "COM3 selected",
};

constexpr std::array<std::string_view, 6> kDensityTexts = {
    "Lowest Print Density", "Medium Print Density",      "High Print Density",
    "Higher Print Density", "Even Higher Print Density", "Highest Print Density",
};

constexpr std::array<std::string_view, 10> kBreakPointTexts = {
    "Break points cleared", "Break point 1 set", "Break point 2 set", "Break point 3 set",
    "Break point 4 set",    "Break point 5 set", "Break point 6 set", "Break point 7 set",
    "Break point 8 set",    "Break point 9 set",
};

// Even entries are white on black and odd ones black on white; half the index picks plain, OR, AND
// or XOR. Attribute 5 gives 5 / 2 = 2, so black on white with AND.
constexpr std::array<std::string_view, 8> kAttributeTexts = {
    "White on Black",       "Black on White",       "White on Black - OR",  "Black on White - OR",
    "White on Black - AND", "Black on White - AND", "White on Black - XOR", "Black on White - XOR",
};

// The entry `index` of a table, or "" when the index lies beyond it.
template <std::size_t N>
std::string_view entryOrEmpty(const std::array<std::string_view, N>& table, unsigned index) {
    // The index is unsigned, so this one comparison covers the whole range: density 6 against six
    // entries gives an empty view.
    return index < N ? table[index] : std::string_view{};
}

}  // namespace

std::string_view printerModelText(std::uint16_t model) {
    return model < kPrinterModels.size() ? kPrinterModels[model].text : std::string_view{};
}

std::string_view printerPortText(std::uint16_t port) {
    return entryOrEmpty(kPortTexts, port);
}

std::string_view printDensityText(std::uint8_t density) {
    return entryOrEmpty(kDensityTexts, density);
}

// All four texts are padded to 19 characters, so the width is the same whatever is stored.
std::string_view parityText(std::uint8_t frame) {
    switch (frame) {
        case serial_bits::kNone8One:
            return "Parity = NONE,8,1  ";
        case serial_bits::kEven7One:
            return "Parity = EVEN,7,1  ";
        case serial_bits::kIgnore7One:
            return "Parity = IGNORE,7,1";
        default:
            return "Parity not set     ";
    }
}

// Padded likewise, to 13 characters.
std::string_view baudText(std::uint8_t baud) {
    switch (baud) {
        case serial_bits::kBaud1200:
            return "1200 baud set";
        case serial_bits::kBaud2400:
            return "2400 baud set";
        case serial_bits::kBaud4800:
            return "4800 baud set";
        case serial_bits::kBaud9600:
            return "9600 baud set";
        default:
            return "Not set      ";
    }
}

std::string_view printNegativeText(std::uint8_t negative) {
    switch (negative) {
        case 1:
            return "Negative (normal)";
        case 0:
            return "Positive (inverse of screen)";
        default:
            return {};
    }
}

std::string_view strikesText(std::uint8_t twoStrikes) {
    switch (twoStrikes) {
        case 0:
            return "One pass of print head";
        case 1:
            return "Two passes of print head";
        default:
            return {};
    }
}

// Eight pels go into a byte, so a row of 128 bytes is 1024 pels wide. The 1024-byte row has no
// case of its own and gets its 8192 from the default.
std::string_view pageWidthText(std::uint16_t rowBytes) {
    switch (rowBytes) {
        case 128:
            return "Virtual page size 1024";
        case 256:
            return "Virtual page size 2048";
        case 512:
            return "Virtual page size 4096";
        default:
            return "Virtual page size 8192";
    }
}

std::string_view breakPointText(std::uint8_t breakPoint) {
    return entryOrEmpty(kBreakPointTexts, breakPoint);
}

std::string_view textAttributeText(std::uint16_t attribute) {
    return entryOrEmpty(kAttributeTexts, attribute);
}

// The stored value is the factor itself, with 0 standing for one half; 3 is no scale and gives an
// empty text.
std::string_view textScaleText(std::uint16_t scale) {
    switch (scale) {
        case 0:
            return "Scale set to HALF";
        case 1:
            return "Scale set to NORMAL";
        case 2:
            return "Scale set to DOUBLE";
        case 4:
            return "Scale set to QUAD";
        default:
            return {};
    }
}

}  // namespace talven
