// The vectorised room against the plain one that follows the formulas: for a
// table of signals and settings, ten seconds of output must agree within
// -100 dBFS (1e-5) on both channels. The lanes compute the same expressions
// as the scalars; what differs is xsimd's sine and exponential against the C
// library's, a few units in the last place per line and sample, and with
// AVX2 and FMA the rounding of a product added in one step. Every SIMD path
// this machine runs is held to the bound.
#include "engine/NimbSpace.h"
#include "engine/reference/NimbSpaceReference.h"
#include "helpers/NimbSimdPaths.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{
constexpr float bound = 1.0e-5f; // -100 dBFS

struct Case
{
    const char* name;
    double rate;
    std::vector<std::pair<double, NimbSpace::Settings>> timeline; // from which second on
    std::function<float (int n, juce::Random&)> signal;
};

float noise (int, juce::Random& r) { return 2.0f * r.nextFloat() - 1.0f; }

/** Loud bursts of noise with long silences between them: onsets, ducking and free tails. */
float bursts (int n, juce::Random& r) { return n % 96000 < 4800 ? noise (n, r) : 0.0f; }

/** A sine sweeping from 40 Hz to 16 kHz over ten seconds at 48 kHz. */
float sweep (int n, juce::Random&)
{
    const double t = n / 48000.0;
    return (float) (0.9 * std::sin (juce::MathConstants<double>::twoPi * 40.0 * 10.0 / std::log (400.0) * (std::pow (400.0, t / 10.0) - 1.0)));
}

NimbSpace::Settings room (float tail, float size, float damping, float diffusion, float swell, float duck, float release)
{
    return { tail, size, damping, diffusion, swell, duck, release };
}

const NimbSpace::Settings defaults {};
const NimbSpace::Settings swelling = room (5.5f, 0.65f, 6500.0f, 0.75f, 300.0f, 0.5f, 450.0f);
const NimbSpace::Settings longest = room (30.0f, 1.0f, 18000.0f, 1.0f, 1500.0f, 1.0f, 3000.0f);
const NimbSpace::Settings shortest = room (0.4f, 0.0f, 800.0f, 0.0f, 0.0f, 0.0f, 30.0f);

const Case cases[] = {
    { "defaults, noise", 48000.0, { { 0.0, defaults } }, noise },
    { "defaults, sweep", 48000.0, { { 0.0, defaults } }, sweep },
    { "swell and duck, bursts", 48000.0, { { 0.0, swelling } }, bursts },
    { "longest room, noise", 48000.0, { { 0.0, longest } }, noise },
    { "shortest room, bursts at 44.1 kHz", 44100.0, { { 0.0, shortest } }, bursts },
    // Swell leaves 0 and comes back: long after, and 20 ms after its ramp reached 0.
    { "swell on, off, on, off briefly, on; noise", 48000.0,
      { { 0.0, defaults }, { 2.0, swelling }, { 4.0, defaults }, { 6.0, swelling }, { 8.0, defaults }, { 8.17, swelling } }, noise },
    { "every setting moving, noise at 96 kHz", 96000.0, { { 0.0, swelling }, { 5.0, shortest } }, noise },
};
} // namespace

TEST (NimbSpaceContract, VectorisedRoomMatchesThePlainOneWithinMinus100dB)
{
    for (const auto path : nimbSimdPaths())
    for (const auto& c : cases)
    {
        NimbSpace fast;
        NimbSpaceReference plain;
        {
            const NimbSimdLimit limit (path);
            fast.prepare (c.rate);
        }
        plain.prepare (c.rate);
        juce::Random random (17);
        const int length = (int) (10.0 * c.rate), blockSize = 512;
        size_t next = 0;

        float worst = 0.0f;
        int worstAt = -1;
        for (int n = 0; n < length; ++n)
        {
            if (next < c.timeline.size() && n >= (int) (c.timeline[next].first * c.rate))
                ++next;
            if (n % blockSize == 0)
            {
                const auto& s = c.timeline[next - 1].second;
                fast.begin (s);
                plain.begin (s);
            }
            const float x = c.signal (n, random);
            float fl = x, fr = -0.5f * x, pl = fl, pr = fr;
            fast.tick (fl, fr, std::abs (x), true);
            plain.tick (pl, pr, std::abs (x), true);
            const float d = std::max (std::abs (fl - pl), std::abs (fr - pr));
            if (d > worst)
            {
                worst = d;
                worstAt = n;
            }
        }
        EXPECT_LT (worst, bound) << NimbSimd::name (path) << ", " << c.name << ": " << juce::Decibels::gainToDecibels (worst) << " dB at sample " << worstAt;
    }
}
