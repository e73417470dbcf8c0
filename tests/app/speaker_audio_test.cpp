/*
 * Checks the square wave sample by sample: its pitch, its levels, its silence and the phase it
 * keeps from one fill to the next. Tests of that carried phase use one SquareWave for several
 * fills, and the others start with a new one.
 */
#include "app/speaker_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace talven::app {
namespace {

constexpr std::int16_t kAmplitude = 1000;

// Counts the edges between high and low; a sample of 0 would count as low.
int signChanges(const std::vector<std::int16_t>& samples) {
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i] > 0) != (samples[i - 1] > 0);
    return changes;
}

TEST(SquareWave, HalfPeriodsHighThenLowAtTheRequestedPitch) {
    // 1000 Hz at 48 kHz: 24 samples up, 24 down.
    SquareWave wave(48000, kAmplitude);
    std::vector<std::int16_t> samples(96);
    wave.fill(samples, 1000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i], (i % 48) < 24 ? kAmplitude : -kAmplitude) << "sample " << i;
    }
}

TEST(SquareWave, PitchHoldsOverASecondOfUnevenPeriods) {
    // 440 Hz does not divide 44.1 kHz: a second still holds 440 periods, 880 edges.
    SquareWave wave(44100, kAmplitude);
    std::vector<std::int16_t> samples(44100);
    wave.fill(samples, 440);
    // Half a period is about 50.11 samples, so rounding each one to 50 would give 882 edges.
    EXPECT_NEAR(signChanges(samples), 880, 1);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                            [](std::int16_t s) { return s == kAmplitude || s == -kAmplitude; }));
}

TEST(SquareWave, PhaseCarriesAcrossBlocks) {
    SquareWave whole(48000, kAmplitude);
    SquareWave split(48000, kAmplitude);
    std::vector<std::int16_t> expected(300);
    whole.fill(expected, 700);
    std::vector<std::int16_t> actual(300);
    // The cut at 37 falls about three samples after the first edge, inside a half period.
    split.fill(std::span(actual).first(37), 700);
    split.fill(std::span(actual).subspan(37), 700);
    EXPECT_EQ(actual, expected);
}

TEST(SquareWave, SilenceWhenOffOrBeyondHalfTheRate) {
    struct Case {
        std::uint32_t hz;
        const char* what;
    };
    for (const Case c :
         {Case{0, "speaker off"}, Case{24000, "half the rate"}, Case{30000, "above"}}) {
        SquareWave wave(48000, kAmplitude);
        // Filled with 123 first, so a fill that leaves the buffer untouched fails.
        std::vector<std::int16_t> samples(64, 123);
        wave.fill(samples, c.hz);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) {
            return s == 0;
        })) << c.what;
    }
}

TEST(SquareWave, AToneStartsAfreshAfterSilence) {
    SquareWave wave(48000, kAmplitude);
    std::vector<std::int16_t> samples(30);
    wave.fill(samples, 1000);  // stops 6 samples into the low half
    wave.fill(samples, 0);
    wave.fill(samples, 1000);
    // Resuming the old phase would give 18 more low samples here.
    EXPECT_EQ(samples.front(), kAmplitude);
    EXPECT_EQ(samples[23], kAmplitude);
    EXPECT_EQ(samples[24], -kAmplitude);
}

}  // namespace
}  // namespace talven::app
