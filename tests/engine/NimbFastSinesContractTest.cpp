// Drift, Filter/Echo/Auto Pan, the rhythm stage, the Flows and the Motion LFO
// take their sines, cosines and tanh from NimbFastMath. Held to their plain
// references (the C library in the formulas) over 10 s of noise and tones per
// setting: within -100 dBFS, but for Auto Pan's triangle, where the
// reference is the one that is off: it takes asin of a float sine, and at the
// peaks, where asin is vertical, the sine's last place is 3e-4 of the
// triangle; the stage now makes the triangle straight from the phase.
#include "engine/NimbMotionShape.h"
#include "engine/NimbStagePasses.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
using namespace NimbStagePasses;

struct Row
{
    const char* name;
    std::function<Pass (bool reference)> make;
    double bound = 1.0e-5;
};

NimbDrift::Settings driftAt (float cents, float rate, float wander, float stereo)
{
    return { cents, rate, wander, stereo };
}

NimbFinalEffects::Settings effectsWith (std::function<void (NimbFinalEffects::Settings&)> change)
{
    auto s = effects (false, false, false);
    change (s);
    return s;
}

NimbStutter::Settings rhythmWith (int mode, int wave, bool pitchLock)
{
    auto s = rhythm (mode);
    s.tremoloWave = wave;
    s.stutterPitchLock = pitchLock;
    s.stutterDuty = 0.3f;
    s.stutterEdge = 5.0f;
    return s;
}

NimbModulation::Settings flows (int wave1, int wave2)
{
    auto s = routes();
    s.flow1Wave = wave1;
    s.flow2Wave = wave2;
    s.flow2Target = 6;
    s.flow2Depth = -1.0f;
    s.flow1Depth = 1.0f;
    return s;
}

const Row rows[] = {
    { "Drift Refined 15 ct", [] (bool ref) { return drift (ref, driftAt (15.0f, 0.2f, 0.5f, 0.5f), 1.0f); } },
    { "Drift Original 30 ct at its slowest", [] (bool ref) { return drift (ref, driftAt (30.0f, 0.05f, 0.0f, 1.0f), 0.0f); } },
    { "Drift 30 ct, fast, all wander", [] (bool ref) { return drift (ref, driftAt (30.0f, 10.0f, 1.0f, 1.0f), 0.5f); } },
    { "Drift by modulation", [] (bool ref) { return drift (ref, wandering, 1.0f, true); } },
    { "Filter low-pass swinging 4 octaves", [] (bool ref) { return finalEffects (ref, effectsWith ([] (auto& s)
        { s.filterOn = true; s.filterDepth = 4.0f; s.filterRate = 10.0f; s.filterResonance = 4.0f; s.filterCutoff = 600.0f; })); } },
    { "Filter high-pass", [] (bool ref) { return finalEffects (ref, effectsWith ([] (auto& s)
        { s.filterOn = true; s.filterType = 1; s.filterDepth = 1.0f; s.filterRate = 0.5f; })); } },
    { "Echo ping-pong at full feedback", [] (bool ref) { return finalEffects (ref, effectsWith ([] (auto& s)
        { s.echoOn = true; s.echoFeedback = 0.8f; s.echoMix = 1.0f; s.echoTime = 90.0f; })); } },
    { "Echo straight, damped", [] (bool ref) { return finalEffects (ref, effectsWith ([] (auto& s)
        { s.echoOn = true; s.echoPingPong = 0.0f; s.echoFeedback = 0.7f; s.echoDamping = 900.0f; s.echoTime = 333.0f; })); } },
    { "Auto Pan sine", [] (bool ref) { return finalEffects (ref, effectsWith ([] (auto& s)
        { s.panOn = true; s.panDepth = 1.0f; s.panRate = 7.0f; s.panShape = 0; })); } },
    { "Auto Pan triangle", [] (bool ref) { return finalEffects (ref, effectsWith ([] (auto& s)
        { s.panOn = true; s.panDepth = 1.0f; s.panRate = 0.3f; s.panShape = 1; })); }, 2.0e-4 },
    { "Filter, Echo, Auto Pan (triangle)", [] (bool ref) { return finalEffects (ref, effects (true, true, true)); }, 2.0e-4 },
    { "Repeat", [] (bool ref) { return stutter (ref, rhythmWith (0, 0, false)); } },
    { "Repeat, Pitch Lock", [] (bool ref) { return stutter (ref, rhythmWith (0, 0, true)); } },
    { "Gate", [] (bool ref) { return stutter (ref, rhythmWith (1, 0, false)); } },
    { "Tremolo sine", [] (bool ref) { return stutter (ref, rhythmWith (2, 0, false)); } },
    { "Tremolo square (tanh)", [] (bool ref) { return stutter (ref, rhythmWith (2, 2, false)); } },
    { "Flows sine and wander", [] (bool ref) { return modulation (ref, flows (0, 2)); } },
    { "Flows wander and triangle", [] (bool ref) { return modulation (ref, flows (2, 1)); } },
};

/** Noise (a fixed sequence) under two tones, peaks below 0.9. */
void signal (int i, std::uint32_t& seed, float& l, float& r)
{
    seed = seed * 1664525u + 1013904223u;
    const float noise = (float) (seed >> 8) / 16777216.0f - 0.5f;
    l = 0.4f * noise + (float) (0.4 * std::sin (twoPi * 440.0 * i / sampleRate));
    r = -0.3f * noise + (float) (0.4 * std::sin (twoPi * 1870.0 * i / sampleRate));
}
} // namespace

TEST (NimbFastSinesContract, StagesMatchTheirReferencesWithin100dB)
{
    for (const auto& row : rows)
    {
        auto fast = row.make (false), reference = row.make (true);
        std::uint32_t seed = 12345u;
        double worst = 0.0;
        for (int b = 0, i = 0; b < (int) (10.0 * sampleRate) / blockSize; ++b)
        {
            fast.begin (true);
            reference.begin (true);
            for (int n = 0; n < blockSize; ++n, ++i)
            {
                float l, r;
                signal (i, seed, l, r);
                float fl = l, fr = r;
                fast.tick (i, fl, fr);
                reference.tick (i, l, r);
                worst = std::max ({ worst, std::abs ((double) fl - l), std::abs ((double) fr - r) });
            }
        }
        EXPECT_LE (worst, row.bound) << row.name;
    }
}

// The Motion LFO scales the wet level by 1 - depth (1 - shape): a shape within
// 1e-6 keeps the wet signal within -120 dB of the formula's.
TEST (NimbFastSinesContract, MotionShapesWithin1e6)
{
    auto formula = [] (int shape, double a)
    {
        switch (shape)
        {
            case 1: return 1.0 - std::abs (2.0 * a - 1.0);
            case 2: return a;
            case 3: return 1.0 - a;
            case 4: return 0.5 + 0.5 * std::tanh (8.0 * std::sin (twoPi * a));
            default: return 0.5 - 0.5 * std::cos (twoPi * a);
        }
    };
    for (int shape = 0; shape <= 4; ++shape)
    {
        double worst = 0.0;
        for (int i = 0; i < (1 << 20); ++i)
        {
            const double a = (double) i / (1 << 20);
            worst = std::max (worst, std::abs ((double) nimbMotionShape (shape, a) - formula (shape, a)));
        }
        EXPECT_LE (worst, 1.0e-6) << "shape " << shape;
    }
}
