#include "plugin/NimbAudition.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

/** Drives the stage as the processor does: the dry copy holds the input,
    the buffer holds the engine's output (here the input times a gain). */
struct AuditionRun
{
    NimbAudition audition;
    juce::int64 t = 0;

    AuditionRun() { audition.prepare (rate, block); }

    /** Plays `seconds` of a sine at `amplitude` processed by `gain`; returns the last block. */
    juce::AudioBuffer<float> play (double seconds, float amplitude, float gain, int slot = 0)
    {
        juce::AudioBuffer<float> out (2, block);
        for (int n = 0; n < (int) (seconds * rate) / block; ++n)
        {
            auto& dry = audition.dryCopy();
            for (int i = 0; i < block; ++i, ++t)
            {
                const auto x = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * (double) t / rate));
                for (int c = 0; c < 2; ++c)
                {
                    dry.setSample (c, i, x);
                    out.setSample (c, i, gain * x);
                }
            }
            audition.finish (out, slot);
        }
        return out;
    }
};
} // namespace

TEST (NimbAudition, BypassGivesTheExactInputAfter20ms)
{
    AuditionRun r;
    r.play (0.1, 0.5f, 0.25f);
    r.audition.bypass = true;
    r.play (0.02, 0.5f, 0.25f);
    const auto out = r.play (0.01, 0.5f, 0.25f);
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (out.getSample (0, i), r.audition.dryCopy().getSample (0, i));

    r.audition.bypass = false; // and back, over the same ramp
    const auto firstBack = r.play (0.01, 0.5f, 0.25f);
    EXPECT_NE (firstBack.getSample (1, 100), r.audition.dryCopy().getSample (1, 100));
    const auto back = r.play (0.02, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ (back.getSample (0, 7), 0.25f * r.audition.dryCopy().getSample (0, 7));
}

TEST (NimbAudition, LevelMatchLearnsThreeSecondsAndLimitsToHeadroom)
{
    struct Case { float amplitude, gain, expectedDb; };
    const Case cases[] = {
        { 0.1f, 0.5f, 6.02f },   // 6 dB quieter, far below full scale
        { 1.6f, 0.5f, 0.94f },   // processed peak 0.8: limited to 20 log10 (0.891 / 0.8)
        { 0.05f, 8.0f, -12.0f }, // +18 dB louder: clamped
    };
    for (const auto& c : cases)
    {
        AuditionRun r;
        r.audition.levelMatch = true;
        r.play (2.9, c.amplitude, c.gain);
        EXPECT_LT (r.audition.learnProgress.load(), 1.0f);
        EXPECT_EQ (r.audition.learned[0].load(), 0.0f);
        r.play (0.2, c.amplitude, c.gain);
        EXPECT_EQ (r.audition.learnProgress.load(), 1.0f);
        EXPECT_NEAR (r.audition.learned[0].load(), c.expectedDb, 0.02f);
        EXPECT_NEAR (r.audition.appliedMatch.load(), c.expectedDb, 0.02f);

        const auto settled = r.play (0.5, c.amplitude, c.gain); // past the 400 ms ramp
        const float expected = c.gain * std::pow (10.0f, c.expectedDb / 20.0f);
        EXPECT_NEAR (settled.getMagnitude (0, 0, block), expected * c.amplitude, 0.01f * c.amplitude);
    }
}

TEST (NimbAudition, SilenceMakesNoProgress)
{
    AuditionRun r;
    r.audition.levelMatch = true;
    r.play (4.0, 0.00005f, 1.0f); // frame energy 2 x 2.5e-9 < 1e-8
    EXPECT_EQ (r.audition.learnProgress.load(), 0.0f);
}

TEST (NimbAudition, SlotsKeepTheirOwnGainsAndRelearningKeepsTheOldOne)
{
    AuditionRun r;
    r.audition.levelMatch = true;
    r.audition.learned[0] = 3.0f;
    r.audition.learned[1] = -2.0f;
    r.audition.learnProgress = 1.0f;

    r.play (3.5, 0.1f, 1.0f, 1); // slot B learns 0 dB meanwhile
    EXPECT_NEAR (r.audition.learned[1].load(), 0.0f, 0.01f);
    EXPECT_EQ (r.audition.learned[0].load(), 3.0f);

    r.play (0.5, 0.1f, 1.0f, 0);
    EXPECT_EQ (r.audition.appliedMatch.load(), 3.0f);

    // Wet solo (or Learn) restarts learning; the old value stays applied.
    ++r.audition.matchGeneration;
    r.play (0.5, 0.1f, 0.5f, 0);
    EXPECT_LT (r.audition.learnProgress.load(), 0.2f);
    EXPECT_EQ (r.audition.appliedMatch.load(), 3.0f);
}

TEST (NimbAudition, PlaybackStartsAtTheLearnedGain)
{
    AuditionRun r;
    r.audition.levelMatch = true;
    r.audition.learned[1] = 6.0f;
    r.audition.prepare (rate, block); // as a host starts playback with a gain learned earlier
    const auto out = r.play ((double) block / rate, 0.1f, 1.0f, 1);
    const auto& dry = r.audition.dryCopy();
    for (int i = 0; i < block; ++i)
        ASSERT_NEAR (out.getSample (0, i), std::pow (10.0f, 6.0f / 20.0f) * dry.getSample (0, i), 1e-6f) << i;
}

TEST (NimbAudition, MetersAndClipFlag)
{
    AuditionRun r;
    r.play (0.05, 0.5f, 2.2f);
    EXPECT_NEAR (r.audition.outputPeak.load(), 1.1f, 0.01f);
    EXPECT_TRUE (r.audition.clip.exchange (false));
    EXPECT_NEAR (r.audition.channelPeaks[NimbAudition::outputLeft].exchange (0.0f), 1.1f, 0.01f);
    r.play (0.05, 0.1f, 1.0f);
    EXPECT_FALSE (r.audition.clip.load());
    EXPECT_NEAR (r.audition.channelPeaks[NimbAudition::outputLeft].load(), 0.1f, 0.01f);
}
