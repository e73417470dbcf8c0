#include "app/speaker_audio.h"

#include <SDL_loadso.h>

#include <algorithm>
#include <string_view>

namespace talven::app {

namespace {

constexpr int kPreferredRateHz = 48000;
// About 5 ms per block at 48 kHz: the tone sweeps hold each pitch for 3 to 10 ms.
constexpr Uint16 kBlockSamples = 256;
// A tenth of full scale: the speaker's square wave is harsh at any level.
constexpr std::int16_t kAmplitude = 3200;

// alsa-lib reports what goes wrong while it opens a device (a configuration naming a card that
// is not there, a device another program holds) on standard error, through an error handler of
// its own that is shared by the whole process; SDL loads the library at run time and offers no
// way to turn that off. While SDL opens the device the handler is one that drops the reports:
// the failure comes back from SDL in one line all the same.
class QuietAlsaErrors {
public:
    QuietAlsaErrors() {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver == nullptr || std::string_view(driver) != "alsa") return;
        // The library SDL has loaded already: the same handler is reached.
        library_ = SDL_LoadObject("libasound.so.2");
        if (library_ == nullptr) return;
        setHandler_ =
            reinterpret_cast<SetHandler>(SDL_LoadFunction(library_, "snd_lib_error_set_handler"));
        if (setHandler_ != nullptr) setHandler_(&drop);
    }
    QuietAlsaErrors(const QuietAlsaErrors&) = delete;
    QuietAlsaErrors& operator=(const QuietAlsaErrors&) = delete;
    ~QuietAlsaErrors() {
        // A null handler is alsa-lib's own again.
        if (setHandler_ != nullptr) setHandler_(nullptr);
        if (library_ != nullptr) SDL_UnloadObject(library_);
    }

private:
    // alsa-lib's snd_lib_error_handler_t.
    using Handler = void (*)(const char* file, int line, const char* function, int error,
                             const char* format, ...);
    using SetHandler = int (*)(Handler handler);

    static void drop(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...) {}

    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

}  // namespace

void SquareWave::fill(std::span<std::int16_t> samples, std::uint32_t frequencyHz) {
    if (frequencyHz == 0 || std::uint64_t{2} * frequencyHz >= sampleRateHz_) {
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
        phase_ = 0;
        return;
    }
    // Whole numbers only, so a period is exactly as long as it should be and no drift builds up.
    const auto low = static_cast<std::int16_t>(-amplitude_);
    for (std::int16_t& sample : samples) {
        sample = std::uint64_t{2} * phase_ < sampleRateHz_ ? amplitude_ : low;
        phase_ += frequencyHz;
        if (phase_ >= sampleRateHz_) phase_ -= sampleRateHz_;
    }
}

SpeakerAudio::~SpeakerAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool SpeakerAudio::open(std::string& error) {
    SDL_AudioSpec wanted{};
    wanted.freq = kPreferredRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBlockSamples;
    wanted.callback = &SpeakerAudio::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // A count below zero means the driver cannot tell: then only opening shows.
    if (SDL_GetNumAudioDevices(0) == 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        error = std::string("SDL's ") + (driver != nullptr ? driver : "audio") +
                " driver finds no output device";
        return false;
    }
    {
        const QuietAlsaErrors quiet;
        // The device converts channels and format for us; only the rate is taken as it comes.
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_LockAudioDevice(device_);
    wave_ = SquareWave(obtained.freq, kAmplitude);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SDLCALL SpeakerAudio::callback(void* self, Uint8* stream, int bytes) {
    auto& audio = *static_cast<SpeakerAudio*>(self);
    // The format is 16-bit mono, so the stream is whole samples; SDL aligns its buffers.
    std::span samples(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2);
    audio.wave_.fill(samples, audio.speaker_.soundingHz());
}

}  // namespace talven::app
