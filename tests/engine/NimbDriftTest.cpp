#include "engine/dsp/NimbInterpolation.h"
#include "engine/NimbDrift.h"
#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestSignals.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

float sineAt (double frequency, int i, float amplitude = 0.5f)
{
    return (float) (amplitude * std::sin (twoPi * frequency * i / sampleRate));
}

NimbDrift makeDrift (NimbDrift::Settings settings)
{
    NimbDrift drift;
    drift.prepare (sampleRate);
    drift.begin (settings);
    drift.settle(); // as the engine starts playing
    return drift;
}

/** Instantaneous frequency of a signal, one estimate per rising zero crossing (interpolated). */
std::vector<double> cycleFrequencies (const std::vector<float>& x)
{
    std::vector<double> crossings, frequencies;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back ((double) i - 1.0 + x[i - 1] / (x[i - 1] - x[i]));
    for (size_t i = 1; i < crossings.size(); ++i)
        frequencies.push_back (sampleRate / (crossings[i] - crossings[i - 1]));
    return frequencies;
}
} // namespace

TEST (NimbDrift, DepthZeroIsAnExactBypassAfterTheFade)
{
    struct Case { float depth, modulation, refined; int settle; const char* what; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 4800, "Original, gate ramp" },
        { 0.0f, 0.0f, 1.0f, 33600, "Refined, active envelope" },
        { 0.0f, 0.0f, 0.4f, 33600, "between the characters" },
        { 10.0f, -20.0f, 1.0f, 33600, "Refined, modulation cancels the depth" },
    };
    for (const auto& c : cases)
    {
        // A fresh stage at depth 0 never colours the signal, not even for one sample.
        auto fresh = makeDrift ({ 0.0f, 0.2f, 0.5f, 0.5f });
        for (int i = 0; i < 4800; ++i)
        {
            const float x = sineAt (700.0, i);
            float l = x, r = -x;
            fresh.tick (l, r, c.refined, 0.0f);
            ASSERT_EQ (l, x);
            ASSERT_EQ (r, -x);
        }

        // After running with depth, turning it off fades back to the untouched input.
        auto drift = makeDrift ({ 25.0f, 2.0f, 0.5f, 0.5f });
        int i = 0;
        for (; i < 24000; ++i)
        {
            float l = sineAt (700.0, i), r = l;
            drift.tick (l, r, c.refined, 0.0f);
        }
        drift.begin ({ c.depth, 2.0f, 0.5f, 0.5f });
        for (int n = 0; n < c.settle; ++n, ++i)
        {
            float l = sineAt (700.0, i), r = l;
            drift.tick (l, r, c.refined, c.modulation);
        }
        for (int n = 0; n < 9600; ++n, ++i)
        {
            const float x = sineAt (700.0, i);
            float l = x, r = 0.5f * x;
            drift.tick (l, r, c.refined, c.modulation);
            ASSERT_EQ (l, x) << c.what << " at " << n;
            ASSERT_EQ (r, 0.5f * x) << c.what << " at " << n;
        }
    }
}

TEST (NimbDrift, TheSwingStaysInsideTheBuffer)
{
    // 30 cents at the slowest rate is the widest swing: the offset amplitude is
    // (2^(30/1200) - 1) / (2 pi 0.05) = 0.0556 s around the 70 ms centre.
    struct Case { float depth, wander, modulation; double minimum, maximum; };
    const Case cases[] = {
        { 30.0f, 0.0f, 0.0f, 0.0144, 0.1256 },
        { 30.0f, 0.0f, 20.0f, 0.0144, 0.1256 }, // modulation cannot push past 30 cents
        { 30.0f, 1.0f, 0.0f, 0.0144, 0.1256 },  // the two-sine blend never exceeds the sine's reach
    };
    for (const auto& c : cases)
    {
        auto drift = makeDrift ({ c.depth, 0.05f, c.wander, 1.0f });
        double lo = 1.0e9, hi = -1.0e9;
        for (int i = 0; i < 25 * 48000; ++i) // more than one full period at 0.05 Hz
        {
            float l = 0.1f, r = 0.1f;
            drift.tick (l, r, 1.0f, c.modulation);
            if (i > 4800)
                for (int ch = 0; ch < 2; ++ch)
                {
                    lo = std::min (lo, drift.lastDelay (ch));
                    hi = std::max (hi, drift.lastDelay (ch));
                }
        }
        EXPECT_GE (lo, 2.0);
        EXPECT_LE (hi, 0.4 * sampleRate);
        if (c.wander == 0.0f)
        {
            EXPECT_NEAR (lo / sampleRate, c.minimum, 0.0002);
            EXPECT_NEAR (hi / sampleRate, c.maximum, 0.0002);
        }
        else
        {
            EXPECT_GE (lo / sampleRate, c.minimum - 0.0002);
            EXPECT_LE (hi / sampleRate, c.maximum + 0.0002);
        }
    }
}

TEST (NimbDrift, MeasuredPitchDeviationMatchesTheCents)
{
    struct Case { float depth, modulation, refined, expectedCents; };
    const Case cases[] = {
        { 30.0f, 0.0f, 1.0f, 30.0f },
        { 10.0f, 0.0f, 0.0f, 10.0f },
        { 0.0f, 15.0f, 1.0f, 15.0f }, // modulation alone drives Refined
        { 25.0f, 20.0f, 1.0f, 30.0f }, // clamped at 30
    };
    for (const auto& c : cases)
    {
        auto drift = makeDrift ({ c.depth, 2.0f, 0.0f, 0.0f });
        std::vector<float> out;
        for (int i = 0; i < 3 * 48000; ++i)
        {
            float l = sineAt (1000.0, i), r = l;
            drift.tick (l, r, c.refined, c.modulation);
            if (i >= 24000)
                out.push_back (l);
        }
        double up = 0.0, down = 0.0;
        for (const double f : cycleFrequencies (out))
        {
            const double cents = 1200.0 * std::log2 (f / 1000.0);
            up = std::max (up, cents);
            down = std::min (down, cents);
        }
        EXPECT_NEAR (up, c.expectedCents, 0.6) << c.depth << " + " << c.modulation;
        EXPECT_NEAR (-down, c.expectedCents, 0.6 + 0.03 * c.expectedCents) << c.depth << " + " << c.modulation;
    }
}

TEST (NimbDrift, StereoOffsetsOnlyTheRightChannel)
{
    for (const float stereo : { 0.0f, 1.0f })
    {
        auto drift = makeDrift ({ 20.0f, 1.0f, 0.3f, stereo });
        float difference = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            float l = sineAt (500.0, i), r = l;
            drift.tick (l, r, 1.0f, 0.0f);
            if (i >= 4800) // past the Stereo glide from its initial 0.5
                difference = std::max (difference, std::abs (l - r));
        }
        if (stereo == 0.0f)
            EXPECT_EQ (difference, 0.0f);
        else
            EXPECT_GT (difference, 0.01f);
    }
}

TEST (NimbDrift, NonFiniteInputIsSilenceAndDoesNotPoisonTheDelay)
{
    for (const float refined : { 0.0f, 1.0f })
    {
        auto drift = makeDrift ({ 30.0f, 0.5f, 0.5f, 0.5f });
        for (int i = 0; i < 48000; ++i)
        {
            float l = i < 2000 ? std::numeric_limits<float>::quiet_NaN() : sineAt (300.0, i);
            float r = i < 2000 ? -std::numeric_limits<float>::infinity() : l;
            drift.tick (l, r, refined, i < 100 ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        }
    }
}

TEST (NimbDrift, BeginAndTickDoNotAllocate)
{
    auto drift = makeDrift ({ 10.0f, 0.3f, 0.5f, 0.5f });
    NimbAllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        drift.begin ({ (float) block, 0.3f, 0.5f, 0.5f });
        for (int i = 0; i < 256; ++i)
        {
            float l = sineAt (440.0, block * 256 + i), r = l;
            drift.tick (l, r, 0.5f, 1.0f);
        }
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (NimbDrift, ReadPositionsStayInsideTheLine)
{
    // Found by fuzzing the state: a position a hair below zero plus the line
    // length rounded to the length itself and read one past the end.
    for (const double position : { -1.0e-13, -0.0, -19204.0, -1.5, 19203.5, 19204.0 })
    {
        const double wrapped = NimbInterpolation::wrap (position, 19204);
        EXPECT_GE (wrapped, 0.0) << position;
        EXPECT_LT (wrapped, 19204.0) << position;
    }
}

TEST (NimbDrift, PitchNeverBendsFurtherThanTheDepthWhateverTheControlsDo)
{
    // The read speed is 1 - (delay change per sample); its deviation in cents
    // must stay within the effective depth (Depth plus 20 cents per unit of
    // Flow modulation, at most 30) at every sample, however the rate, depth,
    // stereo or wander move. The changes land at 1 s, mid-swing.
    struct Case
    {
        const char* what;
        NimbDrift::Settings before, after;
        float rampSeconds;     // 0: a step; otherwise a block-wise ramp from before to after
        float flowCents;       // amplitude of a 2 Hz sine on the modulation input
        float allowance;       // the largest effective depth the case reaches
    };
    const Case cases[] = {
        { "rate step down", { 30.0f, 0.5f, 0.0f, 0.5f }, { 30.0f, 0.05f, 0.0f, 0.5f }, 0.0f, 0.0f, 30.0f },
        { "rate step up", { 30.0f, 0.05f, 0.5f, 0.5f }, { 30.0f, 2.0f, 0.5f, 0.5f }, 0.0f, 0.0f, 30.0f },
        { "rate ramp down", { 20.0f, 2.0f, 0.5f, 0.5f }, { 20.0f, 0.05f, 0.5f, 0.5f }, 3.0f, 0.0f, 20.0f },
        { "depth step up at slow rate", { 5.0f, 0.05f, 0.0f, 0.5f }, { 30.0f, 0.05f, 0.0f, 0.5f }, 0.0f, 0.0f, 30.0f },
        { "depth step down", { 30.0f, 0.05f, 1.0f, 0.5f }, { 3.0f, 0.05f, 1.0f, 0.5f }, 0.0f, 0.0f, 30.0f },
        { "stereo step at slow rate", { 30.0f, 0.05f, 0.0f, 0.0f }, { 30.0f, 0.05f, 0.0f, 1.0f }, 0.0f, 0.0f, 30.0f },
        { "wander step at slow rate", { 10.0f, 0.05f, 0.0f, 1.0f }, { 10.0f, 0.05f, 1.0f, 1.0f }, 0.0f, 0.0f, 10.0f },
        { "Flow alone at slow rate", { 0.0f, 0.05f, 0.5f, 0.5f }, { 0.0f, 0.05f, 0.5f, 0.5f }, 0.0f, 20.0f, 20.0f },
        { "Flow on a depth", { 8.0f, 0.05f, 0.5f, 1.0f }, { 8.0f, 0.2f, 0.5f, 1.0f }, 0.0f, 20.0f, 28.0f },
    };
    constexpr int block = 256;
    for (const auto& c : cases)
    {
        auto drift = makeDrift (c.before);
        double previous[2] = {}, worst = 0.0, widest = 0.0;
        const int total = 12 * (int) sampleRate, change = (int) sampleRate;
        for (int start = 0; start < total; start += block)
        {
            if (start >= change)
            {
                const float t = c.rampSeconds > 0.0f ? std::min ((float) (start - change) / (c.rampSeconds * (float) sampleRate), 1.0f)
                                                     : 1.0f;
                auto lerp = [t] (float a, float b) { return a + (b - a) * t; };
                drift.begin ({ lerp (c.before.depth, c.after.depth), lerp (c.before.rate, c.after.rate),
                               lerp (c.before.wander, c.after.wander), lerp (c.before.stereo, c.after.stereo) });
            }
            for (int i = start; i < start + block; ++i)
            {
                float l = 0.1f, r = 0.1f;
                const auto flow = (float) (c.flowCents * std::sin (twoPi * 2.0 * i / sampleRate));
                drift.tick (l, r, 1.0f, flow);
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double delay = drift.lastDelay (ch);
                    if (i > 0)
                    {
                        const double cents = 1200.0 * std::log2 (1.0 - (delay - previous[ch]));
                        worst = std::max (worst, std::abs (cents));
                    }
                    previous[ch] = delay;
                    widest = std::max (widest, std::abs (delay - 0.07 * sampleRate));
                }
            }
        }
        // 2^(30/1200) - 1 read the other way is 30.5 cents: a 2 % margin.
        EXPECT_LE (worst, 1.02 * c.allowance) << c.what;
        EXPECT_GT (worst, 0.5 * c.allowance) << c.what; // the wander still moves
        const double reach = (std::exp2 (30.0 / 1200.0) - 1.0) / (twoPi * 0.05) * sampleRate;
        EXPECT_LE (widest, reach + 1.0e-6) << c.what; // never beyond the slowest, deepest swing
    }
}
