#pragma once
// The PC speaker through the host's sound output: a square wave at the frequency the speaker
// sounds now (timer channel 2 gated on through port 61h), silence while it is off. The audio
// callback reads the frequency once per block, so a change is heard within a block's time.

#include <SDL_audio.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/speaker.h"

namespace talven::app {

// A square wave generator that keeps its phase from one block to the next, so that a tone
// held across blocks, or a change of pitch, does not click.
class SquareWave {
public:
    SquareWave(int sampleRateHz, std::int16_t amplitude)
        : sampleRateHz_(sampleRateHz > 0 ? static_cast<std::uint32_t>(sampleRateHz) : 1u),
          amplitude_(amplitude) {}

    // Fills `samples` (mono) at `frequencyHz`; 0 Hz, or a tone at or above half the sample
    // rate that cannot be reproduced, gives silence and starts the next tone afresh.
    void fill(std::span<std::int16_t> samples, std::uint32_t frequencyHz);

private:
    std::uint32_t sampleRateHz_;
    std::int16_t amplitude_;
    // Position in the current period: it advances by the frequency each sample and wraps at the
    // sample rate, so phase_ / sampleRateHz_ is the fraction of the period gone.
    std::uint32_t phase_ = 0;
};

class SpeakerAudio {
public:
    explicit SpeakerAudio(const platform::Speaker& speaker) : speaker_(speaker) {}
    ~SpeakerAudio();
    SpeakerAudio(const SpeakerAudio&) = delete;
    SpeakerAudio& operator=(const SpeakerAudio&) = delete;

    // Opens the default output device and starts playing; SDL's audio subsystem must be up.
    // A driver that lists no output device is not asked to open one: ALSA on a machine without
    // a sound card, for one, would print its configuration errors for the attempt. On failure
    // `error` says why (in one line) and nothing plays.
    bool open(std::string& error);

private:
    static void SDLCALL callback(void* self, Uint8* stream, int bytes);

    const platform::Speaker& speaker_;
    SDL_AudioDeviceID device_ = 0;
    SquareWave wave_{48000, 0};
};

}  // namespace talven::app
