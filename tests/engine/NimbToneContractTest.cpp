// The Tone stage against its formulas: for a table of signals and settings,
// ten seconds of output must agree within -100 dBFS (1e-5) on both channels.
// What differs is the inlined tanh against the C library's (at most 2e-7) and
// the coefficients computed only when an input moves.
#include "engine/NimbTone.h"
#include "engine/reference/NimbToneReference.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

namespace
{
constexpr float bound = 1.0e-5f; // -100 dBFS
constexpr double twoPi = juce::MathConstants<double>::twoPi;

struct ToneSettings
{
    float tone, highCut, lowCut, drive;
};

struct Case
{
    const char* name;
    double rate;
    std::function<float (double t, juce::Random&)> signal;
    std::function<ToneSettings (double t)> settings;
};

float noise (double, juce::Random& r) { return 2.0f * r.nextFloat() - 1.0f; }
float bass (double t, juce::Random&) { return (float) (0.9 * std::sin (twoPi * 110.0 * t)); }
/** Bursts at the largest level the engine lets through (four times full scale). */
float loudest (double t, juce::Random& r) { return std::fmod (t, 1.0) < 0.3 ? 4.0f * noise (t, r) : 0.0f; }

ToneSettings steady (float tone, float highCut, float lowCut, float drive) { return { tone, highCut, lowCut, drive }; }

/** Every setting sweeping its whole range, at different speeds (new coefficients every sample). */
ToneSettings moving (double t)
{
    const auto wave = [t] (double hz) { return (float) (0.5 - 0.5 * std::cos (twoPi * hz * t)); };
    return { wave (0.13), 400.0f + 19600.0f * wave (0.07), 20.0f + 2480.0f * wave (0.11), 18.0f * wave (0.17) };
}

const Case cases[] = {
    { "defaults, noise", 48000.0, noise, [] (double) { return steady (0.45f, 20000.0f, 35.0f, 0.0f); } },
    { "full drive, bass", 48000.0, bass, [] (double) { return steady (0.45f, 20000.0f, 35.0f, 18.0f); } },
    { "dark, high cut 400 Hz, low cut 2.5 kHz, drive 9 dB, noise at 44.1 kHz", 44100.0, noise,
      [] (double) { return steady (0.0f, 400.0f, 2500.0f, 9.0f); } },
    { "loudest bursts, bright, full drive", 48000.0, loudest, [] (double) { return steady (1.0f, 20000.0f, 20.0f, 18.0f); } },
    { "every setting moving, noise at 96 kHz", 96000.0, noise, moving },
    { "every setting moving, bass", 48000.0, bass, moving },
};
} // namespace

TEST (NimbToneContract, MatchesItsFormulasWithinMinus100dB)
{
    for (const auto& c : cases)
    {
        NimbTone fast;
        NimbToneReference plain (c.rate);
        fast.prepare (c.rate);
        juce::Random random (29);
        float worst = 0.0f;
        int worstAt = -1;
        for (int n = 0; n < (int) (10.0 * c.rate); ++n)
        {
            const double t = n / c.rate;
            const auto s = c.settings (t);
            const float x = c.signal (t, random);
            const float in[2] = { x, -0.5f * x };
            fast.set (s.tone, s.highCut, s.lowCut, s.drive);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float d = std::abs (fast.process (ch, in[ch]) - plain.process (ch, in[ch], s.tone, s.highCut, s.lowCut, s.drive));
                if (d > worst)
                {
                    worst = d;
                    worstAt = n;
                }
            }
        }
        EXPECT_LT (worst, bound) << c.name << ": " << juce::Decibels::gainToDecibels (worst) << " dB at sample " << worstAt;
    }
}
