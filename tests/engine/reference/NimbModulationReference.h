#pragma once

#include "engine/NimbModulation.h"
#include "engine/dsp/NimbRandom.h"
#include "engine/dsp/NimbSmoother.h"
#include <array>

/** Flow I, Flow II and Follow as they were before the LFO sines became
    polynomials and the routing was skipped with no route: the plain reference
    NimbModulation is held to. */
class NimbModulationReference
{
public:
    using Settings = NimbModulation::Settings;

    using TargetOutputs = NimbModulation::TargetOutputs;

    using Display = NimbModulation::Display;

    NimbModulationReference();

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings, double bpm, double ppq, bool isPlaying);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    TargetOutputs tick (float level, float motionScale);

    const Display& display() const noexcept { return shown; }

    /** A Flow's cycle position, 0..1 (flow 0 = Flow I, 1 = Flow II). */
    double flowPhase (int flow) const noexcept { return flows[(size_t) (flow == 0 ? 0 : 1)].phase; }

    /** The Follow envelope before its 0..1 mapping. */
    float followEnvelope() const noexcept { return envelope; }

private:
    static constexpr int numRoutes = 3;       // Flow I, Flow II, Follow
    static constexpr int numDestinations = 6; // slots 1..6 of TargetOutputs

    struct Flow
    {
        double phase = 0.0;
        double tracker = 0.0;    // where the host's cycle should be now
        double correction = 0.0; // extra phase per sample while pulling to the host
        int correctionLeft = 0;
        bool locked = false;
        float smoothed = 0.0f;
        float wanderFrom = 0.0f, wanderTo = 0.0f;
        NimbSmoother rate;
    };

    void beginFlow (Flow& flow, bool sync, int division, float rate, double bpm, double ppq, bool positionUsable);
    float advanceFlow (Flow& flow, int wave) noexcept;
    float drawWander() noexcept;
    void setFollowTimes (const Settings& s);

    double sampleRate = 48000.0;
    Settings settings;
    std::array<Flow, 2> flows;
    NimbRandom random; // shared by both Flows' Wander draws
    float waveSmoothing = 0.0f; // 15 ms one-pole step

    float envelope = 0.0f;
    float followAttackStep = 0.0f, followReleaseStep = 0.0f, sensitivityGain = 1.0f;

    std::array<std::array<NimbSmoother, numDestinations>, numRoutes> depths; // [route][destination - 1]
    Display shown;
};
