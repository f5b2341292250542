#pragma once

#include "dsp/NimbRandom.h"
#include "dsp/NimbSmoother.h"
#include <array>

/** Flow I, Flow II and Follow: two slow LFOs and an input envelope follower,
    each routed to one destination with a signed depth. */
class NimbModulation
{
public:
    struct Settings
    {
        int flow1Target = 0;
        int flow1Wave = 0;
        int flow1Division = 9;
        float flow1Rate = 0.1f;
        float flow1Depth = 0.0f;
        bool flow1Sync = false;
        int flow2Target = 0;
        int flow2Wave = 0;
        int flow2Division = 9;
        float flow2Rate = 0.1f;
        float flow2Depth = 0.0f;
        bool flow2Sync = false;
        int followTarget = 0;
        float followDepth = 0.0f;
        float followAttack = 15.0f;
        float followRelease = 400.0f;
        float followSensitivity = 0.0f;
    };

    /** Destinations: 0 unused (always 0), 1 Position, 2 Grain shape, 3 Tone,
        4 Shimmer, 5 Drift, 6 Space width. */
    using TargetOutputs = std::array<float, 7>;

    /** What the editor shows: the two wave values, the Follow level and each
        route's contribution at its own target. */
    struct Display
    {
        float flow1Wave = 0.0f, flow2Wave = 0.0f, followLevel = 0.0f;
        float flow1Output = 0.0f, flow2Output = 0.0f, followOutput = 0.0f;
    };

    NimbModulation();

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
    /** Lists the live depths: those not at 0 or moving this block (or all). */
    void listLiveDepths (bool all) noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    std::array<Flow, 2> flows;
    NimbRandom random; // shared by both Flows' Wander draws
    float waveSmoothing = 0.0f; // 15 ms one-pole step

    float envelope = 0.0f;
    float followAttackStep = 0.0f, followReleaseStep = 0.0f, sensitivityGain = 1.0f;

    std::array<std::array<NimbSmoother, numDestinations>, numRoutes> depths; // [route][destination - 1]
    /** The depths that can add anything this block (see begin), by route
        and destination slot. */
    struct LiveDepth
    {
        int route = 0, slot = 0;
    };
    std::array<LiveDepth, numRoutes * numDestinations> live {};
    int liveCount = 0;
    Display shown;
};
