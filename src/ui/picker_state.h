#pragma once
// The list pickers' shared state and the help viewer's.

#include <cstdint>

namespace talven {

// The lists shown by the list picker.
enum class ListKind : std::uint8_t {
    Video,            // ENVIRN SCREEN VIDEO: the video card list
    FillPattern,      // DRAW SHADE
    ImageAlteration,  // IMAGE, and I in view mode
};

struct PickerState {
    ListKind listKind = ListKind::Video;
    // The highlighted entry: column pickIndex / 9, row pickIndex mod 9.
    std::uint16_t pickIndex = 0;
    // The entry chosen last, in whichever list; every picker starts on it.
    std::uint16_t lastPick = 0;
    // The help viewer's topic, 0 to 5.
    std::uint16_t helpTopic = 0;
};

}  // namespace talven
