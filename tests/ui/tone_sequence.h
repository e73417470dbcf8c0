#pragma once
// The tones a test heard, as words: every blip sweep ends at 750 Hz and every blop sweep at
// 150 Hz, tones the other sweep never has.

#include <string>
#include <vector>

#include "platform/speaker.h"

namespace talven::test {

// "blip blop blip" for the sweeps of `events`, in order; "" for silence.
inline std::string toneSequence(const std::vector<platform::ToneEvent>& events) {
    std::string words;
    for (const platform::ToneEvent& e : events) {
        if (e.frequencyHz != 750 && e.frequencyHz != 150) continue;
        if (!words.empty()) words += ' ';
        words += e.frequencyHz == 750 ? "blip" : "blop";
    }
    return words;
}

}  // namespace talven::test
