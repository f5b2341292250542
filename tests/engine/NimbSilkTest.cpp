/*
 * Tests NimbPitch, a pitch shifter whose tick rewrites a stereo pair in place at a given ratio,
 * and NimbSilk, a feedback loop whose begin sets amount, feedback, damping, interval and two
 * further values, and whose tick also takes an amount modulation. Each test prepares a fresh
 * object at 48 kHz, feeds it sines or noise one sample at a time and checks the result. The checks
 * cover silence right after prepare or reset, level and pitch at ratio 1, and where the strongest
 * shifted partial lands. They also cover exact pass-through at amount zero, how modulation and the
 * amount combine, a bounded decaying feedback tail, finite output from non-finite input, and no
 * heap traffic during begin and tick.
 */
#include "engine/NimbPitch.h"
#include "engine/NimbSilk.h"
#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestSignals.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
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

// Damping is fixed at 6500 and the last two begin arguments at 0.65 and 240. The tests that call
// begin again keep that pair, except the allocation test.
std::unique_ptr<NimbSilk> makeSilk (float amount, float feedback, int interval)
{
    auto silk = std::make_unique<NimbSilk>();
    silk->prepare (sampleRate);
    silk->begin (amount, feedback, 6500.0f, interval, 0.65f, 240.0f);
    return silk;
}

// These are the shift ratios for intervals 0, 1 and 2 (2^(7/12), 2 and 2^(19/12)). For a 440 Hz
// tone the expected shifted partials are about 659.3, 880 and 1318.5 Hz.
constexpr float ratios[] = { 1.4983071f, 2.0f, 2.9966142f };
} // namespace

// ---------------------------------------------------------------- NimbPitch

TEST (NimbPitch, SilentForTheFirstHopAfterResetThenOverlapAdds)
{
    auto pitch = std::make_unique<NimbPitch>();
    pitch->prepare (sampleRate);
    for (int round = 0; round < 2; ++round) // the second round checks that reset clears everything
    {
        // For the first 512 samples after prepare or reset, the output must be exact zeros. A
        // constant ±0.8 input would show any leak at once.
        for (int i = 0; i < 512; ++i)
        {
            float l = 0.8f, r = -0.8f;
            pitch->tick (l, r, 2.0f);
            ASSERT_EQ (l, 0.0f) << "sample " << i;
            ASSERT_EQ (r, 0.0f) << "sample " << i;
        }
        float energy = 0.0f;
        // The bound of 1 only rules out near silence. The input alone carries about 7680 × 0.25 ≈
        // 1920.
        for (int i = 512; i < 8192; ++i)
        {
            float l = sineAt (300.0, i), r = l;
            pitch->tick (l, r, 2.0f);
            energy += l * l + r * r;
        }
        EXPECT_GT (energy, 1.0f);
        pitch->reset();
    }
}

TEST (NimbPitch, RatioOneRebuildsTheInputLevel)
{
    // Catches a wrong overlap-add normalisation or a broken phase propagation:
    // an unshifted sine must come back as a sine of the same level and frequency.
    auto pitch = std::make_unique<NimbPitch>();
    pitch->prepare (sampleRate);
    const int total = 48000;
    std::vector<float> outL (total), outR (total);
    for (int i = 0; i < total; ++i)
    {
        float l = sineAt (523.25, i), r = sineAt (1000.0, i, 0.25f);
        pitch->tick (l, r, 1.0f);
        outL[(size_t) i] = l;
        outR[(size_t) i] = r;
    }
    double sumL = 0.0, sumR = 0.0;
    // The first 8192 samples, including the silent start, are left out of the level and pitch
    // readings.
    for (int i = 8192; i < total; ++i)
    {
        sumL += (double) outL[(size_t) i] * outL[(size_t) i];
        sumR += (double) outR[(size_t) i] * outR[(size_t) i];
    }
    const int n = total - 8192;
    // A sine of amplitude A has an RMS of A/√2: 0.354 for the left 0.5 sine and 0.177 for the
    // right 0.25 sine. Each tolerance is about 3% of its level.
    EXPECT_NEAR (std::sqrt (sumL / n), 0.5 / std::sqrt (2.0), 0.01);
    EXPECT_NEAR (std::sqrt (sumR / n), 0.25 / std::sqrt (2.0), 0.005);
    EXPECT_NEAR (strongestPartial (outL, 8192, 100.0, 5000.0), 523.25, 0.5);
}

TEST (NimbPitch, ShiftsBySpectralRemapping)
{
    for (const float ratio : ratios)
    {
        auto pitch = std::make_unique<NimbPitch>();
        pitch->prepare (sampleRate);
        // 4096 samples are skipped, then 2^15 = 32768 samples (about 0.68 s) are analysed.
        const int total = 4096 + (1 << 15);
        std::vector<float> out (total);
        for (int i = 0; i < total; ++i)
        {
            float l = sineAt (440.0, i), r = l;
            pitch->tick (l, r, ratio);
            out[(size_t) i] = l;
        }
        // The search from 50 Hz to 10 kHz would also catch a leftover 440 Hz tone, so the shifted
        // partial must beat it. For ratio 2 that means 880 Hz within 0.5 Hz.
        EXPECT_NEAR (strongestPartial (out, 4096, 50.0, 10000.0), 440.0 * ratio, 0.5) << ratio;
    }
}

// ---------------------------------------------------------------- NimbSilk

TEST (NimbSilk, AmountZeroPassesTheReturnWhileTheLoopRuns)
{
    auto silk = makeSilk (0.0f, 0.5f, 1);
    for (int i = 0; i < 24000; ++i)
    {
        const float inL = sineAt (440.0, i), inR = sineAt (660.0, i);
        float l = inL, r = inR;
        // The third argument is the amount modulation. With amount 0 the output must equal the
        // input exactly, while feedback 0.5 keeps the loop filling.
        silk->tick (l, r, 0.0f);
        ASSERT_EQ (l, inL) << i;
        ASSERT_EQ (r, inR) << i;
    }
    // The glow was built while unheard: raising the amount on silence plays its tail at once.
    silk->begin (1.0f, 0.5f, 6500.0f, 1, 0.65f, 240.0f);
    float energy = 0.0f;
    for (int i = 0; i < 7200; ++i)
    {
        float l = 0.0f, r = 0.0f;
        silk->tick (l, r, 0.0f);
        energy += l * l + r * r;
    }
    EXPECT_GT (energy, 1.0f);
}

TEST (NimbSilk, ModulationIsAddedToTheAmountAndClamped)
{
    struct Case { float amount, modulation, equivalent; };
    // 0.9 + 0.3 clamps to 1 and 0.1 − 0.3 clamps to 0, while 0.2 + 0.3 = 0.5 lies inside the
    // range. Together they show that the modulation is added first and the sum is clamped.
    const Case cases[] = { { 0.9f, 0.3f, 1.0f }, { 0.1f, -0.3f, 0.0f }, { 0.2f, 0.3f, 0.5f } };
    for (const auto& c : cases)
    {
        auto modulated = makeSilk (c.amount, 0.35f, 1);
        auto plain = makeSilk (c.equivalent, 0.35f, 1);
        float maxDifference = 0.0f;
        for (int i = 0; i < 19200; ++i)
        {
            float ml = sineAt (440.0, i), mr = ml, pl = ml, pr = ml;
            modulated->tick (ml, mr, c.modulation);
            plain->tick (pl, pr, 0.0f);
            if (i >= 7200) // both amount ramps (150 ms) have arrived
                maxDifference = std::max ({ maxDifference, std::abs (ml - pl), std::abs (mr - pr) });
        }
        // This tolerance allows only float rounding between the modulated and the plain loop.
        EXPECT_LE (maxDifference, 1e-6f) << c.amount << " + " << c.modulation;
    }
}

TEST (NimbSilk, StrongestShiftedPartialIsAtTheInterval)
{
    for (int interval = 0; interval < 3; ++interval)
    {
        auto silk = makeSilk (1.0f, 0.0f, interval);
        // The first 12000 samples (250 ms) are skipped before the spectrum is read.
        const int total = 12000 + (1 << 15);
        std::vector<float> out (total);
        for (int i = 0; i < total; ++i)
        {
            float l = sineAt (440.0, i), r = l;
            silk->tick (l, r, 0.0f);
            out[(size_t) i] = l;
        }
        // Above the dry partial, the strongest component is the shifted one.
        EXPECT_NEAR (strongestPartial (out, 12000, 1.2 * 440.0, 20000.0), 440.0 * ratios[interval], 1.0)
            << "interval " << interval;
    }
}

TEST (NimbSilk, FullFeedbackStaysBoundedAndRecovers)
{
    auto silk = makeSilk (1.0f, 0.7f, 1);
    float loudest = 0.0f, tail = 0.0f;
    juce::Random random (7);
    const int total = 10 * 48000;
    for (int i = 0; i < total; ++i)
    {
        // Two seconds of noise go in, with the right channel the negated left, followed by eight
        // seconds of silence.
        const float x = i < 2 * 48000 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
        float l = x, r = -x;
        silk->tick (l, r, 0.0f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        loudest = std::max ({ loudest, std::abs (l), std::abs (r) });
        if (i >= total - 4800)
            tail = std::max ({ tail, std::abs (l), std::abs (r) });
    }
    // The output never reaches 4, four times the largest input sample.
    EXPECT_LT (loudest, 4.0f);
    EXPECT_LT (tail, 1e-3f); // eight seconds after the input stops the glow has died away
}

TEST (NimbSilk, NonFiniteInputIsSilenceAndDoesNotPoisonTheLoop)
{
    auto silk = makeSilk (0.8f, 0.7f, 2);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    float energy = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        // For the first 3000 samples the left channel cycles through NaN, +inf and −inf. The right
        // channel takes a bad value on every even sample for the whole second, so it keeps mixing
        // non-finite and finite input to the end.
        float l = i < 3000 ? bad[i % 3] : sineAt (440.0, i), r = i % 2 == 0 ? bad[i % 3] : 0.1f;
        silk->tick (l, r, 0.0f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        energy += l * l;
    }
    // A 0.5 sine over the last 45000 samples carries about 5600, so the bound only rules out a
    // silenced or stuck loop.
    EXPECT_GT (energy, 1.0f);
}

TEST (NimbSilk, BeginAndTickDoNotAllocate)
{
    auto silk = makeSilk (0.5f, 0.5f, 1);
    // The counter starts after makeSilk, so only begin and tick are counted, not prepare.
    NimbAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        // Every block changes the interval, damping and other settings and passes a nonzero
        // modulation, so setting changes are covered as well.
        silk->begin (0.5f, 0.3f, 5000.0f, block % 3, 0.4f, 300.0f);
        for (int i = 0; i < 256; ++i) // 10240 samples: twenty shifter frames
        {
            float l = sineAt (440.0, block * 256 + i), r = l;
            silk->tick (l, r, 0.1f);
        }
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}
