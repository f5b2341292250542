// The fragments' render step with its windows in SIMD lanes against the plain
// one in double precision: for a table of clouds, ten seconds of the cloud's
// output (sum over weight, as the engine mixes it) must agree within -100 dBFS
// (1e-5), and the window weights within 1e-5 of their size. The windows differ
// by xsimd's float cosine, exp2 and pow against double-precision libm; reads,
// ducking and the order of the sums are the same. Every SIMD path this
// machine runs (the baseline; AVX2 with FMA, eight lanes) is held to the bound.
#include "engine/NimbFragments.h"
#include "engine/reference/NimbFragmentsReference.h"
#include "helpers/NimbSimdPaths.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr float bound = 1.0e-5f; // -100 dBFS

struct Case
{
    const char* name;
    float refinedFade;
    float shape;            // a fixed window shape, or below 0 for a random one per fragment
    int interval;           // samples between fragment starts
    bool fractional;        // start positions between samples
    float level;            // peak of the captured audio (the capture holds -4..4)
};

const Case cases[] = {
    { "Original, Hann, ~11 overlapping", 0.0f, 0.5f, 1550, false, 1.0f },
    { "Refined, Hann, ducking around attacks", 1.0f, 0.5f, 1550, false, 1.0f },
    { "Refined, shape 0 (soft, exponent 0.25)", 1.0f, 0.0f, 1550, false, 1.0f },
    { "Refined, shape 1 (narrow, exponent 4)", 1.0f, 1.0f, 1550, false, 1.0f },
    { "Refined, random shapes, all 32 busy, capture at 4", 1.0f, -1.0f, 300, false, 4.0f },
    { "halfway between, random shapes, fractional positions", 0.4f, -1.0f, 900, true, 1.0f },
};

/** A live capture: noise left, a sine right, decaying attack spikes in the envelope. */
struct Capture
{
    int capacity = (int) (4.0 * rate) + 1;
    std::vector<float> left, right, envelope;

    explicit Capture (float level)
    {
        juce::Random random (5);
        for (int n = 0; n < capacity; ++n)
        {
            left.push_back (level * (2.0f * random.nextFloat() - 1.0f));
            right.push_back (level * std::sin (0.0571f * (float) n));
            const int sinceAttack = n % 14400;
            envelope.push_back (sinceAttack < 2400 ? std::exp (-(float) sinceAttack / 400.0f) : 0.0f);
        }
    }
};
} // namespace

TEST (NimbFragmentsContract, WindowsInLanesMatchThePlainRenderWithinMinus100dB)
{
    for (const auto path : nimbSimdPaths())
    for (const auto& c : cases)
    {
        const auto render = NimbFragments::renderer (path);
        const Capture capture (c.level);
        NimbFragments::Source source;
        source.left = capture.left.data();
        source.right = capture.right.data();
        source.envelope = capture.envelope.data();
        source.capacity = capture.capacity;
        source.probeLimit = (int) (0.008 * rate);
        source.edgeSamples = 0.004 * rate;
        source.refinedFade = c.refinedFade;

        NimbFragments::Grains fast {}, plain {};
        juce::Random random (23);
        float worst = 0.0f;
        int worstAt = -1, mostSounding = 0;
        for (int n = 0; n < (int) (10.0 * rate); ++n)
        {
            source.now = n % capture.capacity;
            if (n % c.interval == 0)
                for (auto& g : fast)
                    if (g.age >= g.length)
                    {
                        g.age = 0;
                        g.length = 2400 + random.nextInt (21600);
                        g.position = (double) random.nextInt (capture.capacity) + (c.fractional ? random.nextDouble() : 0.0);
                        g.gain = 0.7f + 0.3f * random.nextFloat();
                        g.shape = c.shape < 0.0f ? random.nextFloat() : c.shape;
                        g.gainOnLeft = random.nextBool();
                        plain[(size_t) (&g - fast.data())] = g;
                        break;
                    }
            int sounding = 0;
            for (const auto& g : fast)
                sounding += g.age < g.length ? 1 : 0;
            mostSounding = std::max (mostSounding, sounding);

            NimbFragments::Sums a, b;
            render (fast, source, a);
            NimbFragmentsReference::render (plain, source, b);
            const float d = std::max ({ std::abs (a.left / std::max (a.weightLeft, 1.0f) - b.left / std::max (b.weightLeft, 1.0f)),
                                        std::abs (a.right / std::max (a.weightRight, 1.0f) - b.right / std::max (b.weightRight, 1.0f)),
                                        std::abs (a.weightLeft - b.weightLeft) / std::max (b.weightLeft, 1.0f),
                                        std::abs (a.weightRight - b.weightRight) / std::max (b.weightRight, 1.0f) });
            if (d > worst)
            {
                worst = d;
                worstAt = n;
            }
        }
        EXPECT_LT (worst, bound) << NimbSimd::name (path) << ", " << c.name << ": " << juce::Decibels::gainToDecibels (worst) << " dB at sample " << worstAt;
        EXPECT_GT (mostSounding, 5) << NimbSimd::name (path) << ", " << c.name << ": the cloud must overlap";
    }
}
