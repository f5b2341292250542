// Original's room against the framework reverb it reproduces: for a table of
// signals, settings timelines and sample rates, ten seconds of output must be
// the same to the bit on both channels (the room keeps the framework's order
// of every operation). Both are fed blocks of changing sizes, the room one
// sample at a time after being told the block's length, so its chunks start,
// end and wrap around its lines everywhere.
#include "engine/NimbOriginalRoom.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{
using Parameters = juce::Reverb::Parameters;

struct Case
{
    const char* name;
    double rate;
    std::vector<std::pair<double, Parameters>> timeline; // from which second on
    std::function<float (double t, juce::Random&)> signal;
    double resetAt = -1.0; // seconds; both are emptied there
    bool announced = true; // the room is told each block's length (else it works one sample ahead)
};

float noise (double, juce::Random& r) { return 2.0f * r.nextFloat() - 1.0f; }

/** A 330 Hz note struck every two seconds, decaying with a 0.3 s time constant. */
float decayingTone (double t, juce::Random&)
{
    const double since = std::fmod (t, 2.0);
    return (float) (0.8 * std::exp (-since / 0.3) * std::sin (juce::MathConstants<double>::twoPi * 330.0 * since));
}

/** A full-scale click every 1.5 s; between them the tail decays into the denormal range. */
float impulses (double t, juce::Random&) { return std::fmod (t, 1.5) * 48000.0 < 1.0 ? 1.0f : 0.0f; }

Parameters room (float size, float damping, float width, float wet = 0.7f, float dry = 0.0f, float freeze = 0.0f)
{
    Parameters p;
    p.roomSize = size;
    p.damping = damping;
    p.width = width;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.freezeMode = freeze;
    return p;
}

const Parameters original = room (0.81f, 0.575f, 1.0f); // the engine's values at its defaults

const Case cases[] = {
    { "engine defaults, noise", 48000.0, { { 0.0, original } }, noise },
    { "engine defaults, decaying tone at 44.1 kHz", 44100.0, { { 0.0, original } }, decayingTone },
    { "largest room, undamped, impulses at 96 kHz", 96000.0, { { 0.0, room (0.98f, 0.4f, 1.0f) } }, impulses },
    { "smallest room, fully damped, mono width, noise", 48000.0, { { 0.0, room (0.1f, 1.0f, 0.0f) } }, noise },
    { "every value moving, with dry signal, decaying tone", 48000.0,
      { { 0.0, original }, { 2.5, room (0.3f, 0.1f, 0.2f, 0.4f, 0.5f) }, { 2.503, room (0.95f, 0.8f, 0.7f, 1.0f, 0.1f) },
        { 6.0, room (0.5f, 0.5f, 0.5f) } },
      decayingTone },
    { "frozen for two seconds, noise at 44.1 kHz", 44100.0,
      { { 0.0, original }, { 3.0, room (0.81f, 0.575f, 1.0f, 0.7f, 0.0f, 1.0f) }, { 5.0, original } }, noise },
    { "emptied in the middle, impulses at 96 kHz", 96000.0, { { 0.0, room (0.9f, 0.2f, 0.6f) } }, impulses, 4.2 },
    { "block lengths not announced, noise", 48000.0, { { 0.0, original }, { 5.0, room (0.5f, 0.2f, 0.3f) } }, noise, 7.0, false },
};
} // namespace

TEST (NimbOriginalRoom, IsTheFrameworkReverbToTheBit)
{
    for (const auto& c : cases)
    {
        NimbOriginalRoom fast;
        juce::Reverb plain;
        fast.setSampleRate (c.rate);
        plain.setSampleRate (c.rate);
        juce::Random random (23), blockSizes (5);
        const int length = (int) (10.0 * c.rate);
        const int resetSample = c.resetAt < 0.0 ? -1 : (int) (c.resetAt * c.rate);
        size_t next = 0;

        std::vector<float> inL ((size_t) length), inR ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            const double t = n / c.rate;
            inL[(size_t) n] = c.signal (t, random);
            inR[(size_t) n] = 0.5f * inL[(size_t) n] - 0.25f * noise (t, random);
        }
        std::vector<float> plainL = inL, plainR = inR;

        float worst = 0.0f;
        int worstAt = -1;
        for (int n = 0; n < length;)
        {
            // A block never crosses a settings change or the reset.
            int blockEnd = std::min (length, n + 1 + blockSizes.nextInt (700));
            if (next < c.timeline.size())
                blockEnd = std::min (blockEnd, (int) (c.timeline[next].first * c.rate));
            if (resetSample > n)
                blockEnd = std::min (blockEnd, resetSample);
            if (next < c.timeline.size() && n >= (int) (c.timeline[next].first * c.rate))
            {
                fast.setParameters (c.timeline[next].second);
                plain.setParameters (c.timeline[next].second);
                ++next;
                continue;
            }
            if (n == resetSample)
            {
                fast.reset();
                plain.reset();
            }

            if (c.announced)
                fast.expect (blockEnd - n);
            plain.processStereo (plainL.data() + n, plainR.data() + n, blockEnd - n);
            for (; n < blockEnd; ++n)
            {
                float l = inL[(size_t) n], r = inR[(size_t) n];
                fast.process (l, r);
                const float d = std::max (std::abs (l - plainL[(size_t) n]), std::abs (r - plainR[(size_t) n]));
                if (d > worst || (worstAt < 0 && (l != plainL[(size_t) n] || r != plainR[(size_t) n])))
                {
                    worst = d;
                    worstAt = n;
                }
            }
        }
        EXPECT_EQ (worstAt, -1) << c.name << ": first differs at sample " << worstAt << ", worst "
                                << juce::Decibels::gainToDecibels (worst, -400.0f) << " dB";
    }
}

TEST (NimbOriginalRoom, ANewRateEmptiesTheLinesAndJumpsToTheTargets)
{
    NimbOriginalRoom fast;
    juce::Reverb plain;
    fast.setSampleRate (48000.0);
    plain.setSampleRate (48000.0);
    juce::Random random (3);
    auto run = [&] (int count)
    {
        for (int n = 0; n < count; ++n)
        {
            float l = noise (0.0, random), r = noise (0.0, random), pl = l, pr = r;
            fast.process (l, r);
            plain.processStereo (&pl, &pr, 1);
            ASSERT_EQ (l, pl) << n;
            ASSERT_EQ (r, pr) << n;
        }
    };
    run (30000);
    fast.setParameters (room (0.2f, 0.9f, 0.3f));
    plain.setParameters (room (0.2f, 0.9f, 0.3f));
    run (100); // mid-glide
    fast.setSampleRate (96000.0);
    plain.setSampleRate (96000.0);
    run (96000);
}
