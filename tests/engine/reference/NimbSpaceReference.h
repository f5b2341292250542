#pragma once

#include "engine/NimbSpace.h"
#include "engine/dsp/NimbSmoother.h"

#include <array>
#include <vector>

/** The Refined room written plainly after its formulas, one line and one
    all-pass at a time in scalar code: the reference that the vectorised
    NimbSpace must match within the accuracy contract. */
class NimbSpaceReference
{
public:
    using Settings = NimbSpace::Settings;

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
    bool swellQuiet = true; // Swell was 0 on the last sample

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
