#include "engine/NimbShimmer.h"
#include "engine/reference/NimbShimmerReference.h"
#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestSignals.h"

#include <juce_dsp/juce_dsp.h>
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

double strongestPartial (const std::vector<float>& x, int start, double lo, double hi)
{
    return NimbTestSignals::strongestPartial (x, start, lo, hi, sampleRate);
}

NimbShimmer makeShimmer (float amount, float feedback, int interval, float damping = 6500.0f)
{
    NimbShimmer shimmer;
    shimmer.prepare (sampleRate);
    shimmer.begin ({ amount, feedback, damping, interval });
    return shimmer;
}
} // namespace

TEST (NimbShimmer, AmountZeroPassesTheReturnWhileTheLoopRuns)
{
    auto shimmer = makeShimmer (0.0f, 0.5f, 1);
    for (int i = 0; i < 24000; ++i)
    {
        const float inL = sineAt (440.0, i), inR = sineAt (550.0, i);
        float l = inL, r = inR;
        shimmer.tick (l, r);
        ASSERT_EQ (l, inL) << i;
        ASSERT_EQ (r, inR) << i;
    }
    // The loop was filled while unheard: raising the amount on silence plays its tail at once.
    shimmer.begin ({ 1.0f, 0.5f, 6500.0f, 1 });
    float energy = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        float l = 0.0f, r = 0.0f;
        shimmer.tick (l, r);
        energy += l * l + r * r;
    }
    EXPECT_GT (energy, 1.0f);
}

TEST (NimbShimmer, StrongestShiftedPartialIsAtTheInterval)
{
    // The crossfading taps sit a quarter of the 160 ms window apart; a tone whose
    // period divides 40 ms reads back in phase on every tap, so its shifted partial
    // lands exactly on f x ratio. (Other tones scatter into lines up to two tap
    // rates, (ratio - 1) / 0.16 Hz each, away from it.)
    const double ratios[] = { 1.4983071, 2.0, 2.9966142 };
    for (int interval = 0; interval < 3; ++interval)
    {
        auto shimmer = makeShimmer (1.0f, 0.0f, interval);
        const int total = 12000 + (1 << 15);
        std::vector<float> out ((size_t) total);
        for (int i = 0; i < total; ++i)
        {
            float l = sineAt (400.0, i), r = l;
            shimmer.tick (l, r);
            out[(size_t) i] = l;
        }
        EXPECT_NEAR (strongestPartial (out, 12000, 1.2 * 400.0, 20000.0), 400.0 * ratios[interval], 0.5)
            << "interval " << interval;
    }
}

TEST (NimbShimmer, ShiftedSignalStaysBelowFourTenthsOfTheRate)
{
    // At +19 the pre-shift cutoff is held near 6.4 kHz even with damping wide open,
    // so a 12 kHz input (36 kHz once shifted, which would fold back to 12 kHz) is
    // strongly attenuated in the loop compared with a 1.5 kHz input. Without the
    // bound the ratio below comes out near 0.16.
    auto loopLevel = [] (double frequency)
    {
        auto shimmer = makeShimmer (1.0f, 0.0f, 2, 12000.0f);
        double sum = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const float x = sineAt (frequency, i);
            float l = x, r = x;
            shimmer.tick (l, r);
            if (i >= 24000)
                sum += std::pow (l - 0.85 * x, 2.0); // the loop's share of the output
        }
        return std::sqrt (sum / 24000.0);
    };
    EXPECT_LT (loopLevel (12000.0), 0.1 * loopLevel (1500.0));
}

TEST (NimbShimmer, FullFeedbackRegeneratesButStaysBounded)
{
    auto shimmer = makeShimmer (1.0f, 0.7f, 1);
    float loudest = 0.0f, afterOneSecond = 0.0f, tail = 0.0f;
    juce::Random random (3);
    const int total = 20 * 48000;
    for (int i = 0; i < total; ++i)
    {
        const float x = i < 48000 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
        float l = x, r = x;
        shimmer.tick (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        loudest = std::max ({ loudest, std::abs (l), std::abs (r) });
        if (i >= 2 * 48000 && i < 2 * 48000 + 4800)
            afterOneSecond = std::max (afterOneSecond, std::abs (l));
        if (i >= total - 4800)
            tail = std::max (tail, std::abs (l));
    }
    EXPECT_LT (loudest, 4.0f);
    EXPECT_GT (afterOneSecond, 1e-3f); // still ringing a second after the input stops
    EXPECT_LT (tail, afterOneSecond);
}

TEST (NimbShimmer, NonFiniteInputIsSilenceAndDoesNotPoisonTheLoop)
{
    auto shimmer = makeShimmer (0.8f, 0.7f, 0);
    float energy = 0.0f;
    for (int i = 0; i < 24000; ++i)
    {
        float l = i < 2000 ? std::numeric_limits<float>::quiet_NaN() : sineAt (440.0, i);
        float r = i < 2000 ? std::numeric_limits<float>::infinity() : l;
        shimmer.tick (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        energy += l * l;
    }
    EXPECT_GT (energy, 1.0f);
}

TEST (NimbShimmer, BeginAndTickDoNotAllocate)
{
    auto shimmer = makeShimmer (0.5f, 0.5f, 1);
    NimbAllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        shimmer.begin ({ 0.6f, 0.4f, 3000.0f + 100.0f * block, block % 3 });
        for (int i = 0; i < 256; ++i)
        {
            float l = sineAt (440.0, block * 256 + i), r = l;
            shimmer.tick (l, r);
        }
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

// The shifter's four tap weights come from one sine and one cosine (the taps
// are a quarter turn apart) instead of four cosines: against the reference
// that follows the formulas, ten seconds of output agree within -100 dBFS for
// every interval, with and without feedback, on noise and on a moving tone.
TEST (NimbShimmer, MatchesTheFormulaReference)
{
    struct Case
    {
        NimbShimmer::Settings settings;
        bool noise;
    };
    const Case cases[] = { { { 1.0f, 0.0f, 6500.0f, 0 }, true },  { { 0.6f, 0.7f, 3000.0f, 1 }, false },
                           { { 0.8f, 0.35f, 12000.0f, 2 }, true }, { { 0.3f, 0.7f, 800.0f, 2 }, false } };
    for (const auto& c : cases)
    {
        NimbShimmer fast;
        NimbShimmerReference reference;
        fast.prepare (sampleRate);
        reference.prepare (sampleRate);
        fast.begin (c.settings);
        reference.begin (c.settings);
        juce::Random random (11);
        float worst = 0.0f;
        for (int i = 0; i < 10 * 48000; ++i)
        {
            const float x = c.noise ? 0.5f * (random.nextFloat() * 2.0f - 1.0f)
                                    : (float) (0.5 * std::sin (twoPi * (300.0 + 200.0 * std::sin (0.0001 * i)) * i / sampleRate));
            float l = x, r = 0.5f * x, l2 = l, r2 = r;
            fast.tick (l, r);
            reference.tick (l2, r2);
            worst = std::max ({ worst, std::abs (l - l2), std::abs (r - r2) });
        }
        EXPECT_LT (20.0 * std::log10 (std::max (worst, 1.0e-20f)), -100.0) << "interval " << c.settings.interval;
    }
}
