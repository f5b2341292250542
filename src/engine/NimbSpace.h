#pragma once

#include "dsp/NimbSmoother.h"

#include <array>
#include <vector>

/** The Refined room: input diffusion, an eight-line feedback delay network,
    a swell stage and input ducking. */
class NimbSpace
{
public:
    struct Settings
    {
        float tail = 5.5f;       // seconds to -60 dB at low frequency
        float size = 0.65f;
        float damping = 6500.0f; // Hz
        float diffusion = 0.75f;
        float swell = 0.0f;      // ms
        float duck = 0.0f;
        float release = 450.0f;  // ms
    };

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings);
    /** Replaces left/right with the wet output; level drives the ducking. */
    void tick (float& left, float& right, float level, bool applyDuck);

    /** The current ducking gain (1 = no reduction). */
    float duckGain() const noexcept { return duck; }

    /** The follower's current input level estimate. */
    float duckEnvelope() const noexcept { return envelope; }

private:
    static constexpr int numLines = 8;
    static constexpr int numStages = 4;

    enum SmootherIndex { sTail, sSize, sDamping, sDiffusion, sSwell, sDuck, sRelease, numSmoothers };

    struct Line
    {
        std::vector<float> buffer;
        int write = 0;
        double baseDelay = 0.0; // samples, before the size scale
        double phase = 0.0;     // slow delay modulation, 0..1
        float lowPass = 0.0f, dcIn = 0.0f, dcOut = 0.0f;
    };

    struct Stage
    {
        std::vector<float> buffer;
        int index = 0;
    };

    void swellPair (float& left, float& right, double swellSamples, float blend) noexcept;

    double sampleRate = 48000.0;
    std::array<Line, numLines> lines;
    std::array<std::array<Stage, numStages>, 2> diffusers; // [channel][stage]
    std::array<std::array<Stage, numStages>, 2> swells;    // [channel][stage]
    std::array<NimbSmoother, numSmoothers> smoothers;

    float envelope = 0.0f;
    float duck = 1.0f;

    // Coefficients that only change while their smoothed input moves; each is
    // recomputed from the same expression when its input differs from the
    // value it was last computed for, so the output is unaffected.
    float attackCoefficient = 0.0f; // 3 ms follower attack
    float fallCoefficient = 0.0f;   // 5 ms duck-gain fall
    float lastDamping = -1.0f, dampingCoefficient = 0.0f;
    float lastRelease = -1.0f, releaseCoefficient = 0.0f;
    float lastTail = -1.0f;
    double decayPerSample = 0.0; // ln of the feedback gain per sample of delay
};
