#include "NimbModulation.h"
#include "NimbRhythm.h"
#include "dsp/NimbFastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double flowStartPhases[2] = { 0.0, 0.271 }; // Flow II starts off Flow I's cycle
constexpr float wanderStarts[2][2] = { { -0.5687579f, 0.8518187f }, { 0.0671476f, -0.5930158f } };
constexpr std::uint32_t randomSeed = 873992186u; // 0x34180FFA

constexpr double correctionSeconds = 0.04; // how long a Flow takes to meet the host's phase
constexpr double jumpTolerance = 1.0e-5;   // host phase drift (cycles) still counted as steady

inline double fractionalPart (double x) noexcept { return x - std::floor (x); }

/** 1 - exp(-1 / (ms x 0.001 x sr)), the step of a one-pole follower. */
float followStep (float milliseconds, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / ((double) std::max (milliseconds, 0.1f) * 0.001 * sampleRate)));
}
} // namespace

NimbModulation::NimbModulation()
{
    prepare (sampleRate);
}

void NimbModulation::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    waveSmoothing = (float) (1.0 - std::exp (-1.0 / (0.015 * sampleRate)));

    for (auto& flow : flows)
    {
        flow.rate.reset (sampleRate, 0.15);
        flow.rate.setCurrentAndTargetValue (0.1f);
    }
    for (auto& route : depths)
        for (auto& depth : route)
        {
            depth.reset (sampleRate, 0.08);
            depth.setCurrentAndTargetValue (0.0f);
        }

    listLiveDepths (true); // until the first begin
    setFollowTimes (settings);
    reset();
}

void NimbModulation::reset()
{
    for (size_t i = 0; i < flows.size(); ++i)
    {
        auto& flow = flows[i];
        flow.phase = flowStartPhases[i];
        flow.tracker = flow.correction = 0.0;
        flow.correctionLeft = 0;
        flow.locked = false;
        flow.smoothed = 0.0f;
        flow.wanderFrom = wanderStarts[i][0];
        flow.wanderTo = wanderStarts[i][1];
    }
    random.state = randomSeed;
    envelope = 0.0f;
    shown = {};
}

void NimbModulation::listLiveDepths (bool all) noexcept
{
    // A depth at 0 that stays 0 for the block adds exactly 0 to its
    // destination: only the others are stepped and summed, in the same order.
    liveCount = 0;
    for (int r = 0; r < numRoutes; ++r)
        for (int k = 0; k < numDestinations; ++k)
        {
            const auto& depth = depths[(size_t) r][(size_t) k];
            if (all || depth.getCurrentValue() != 0.0f || depth.getTargetValue() != 0.0f)
                live[(size_t) liveCount++] = { r, k };
        }
}

void NimbModulation::setFollowTimes (const Settings& s)
{
    if (std::isfinite (s.followAttack))
        followAttackStep = followStep (s.followAttack, sampleRate);
    if (std::isfinite (s.followRelease))
        followReleaseStep = followStep (s.followRelease, sampleRate);
    if (std::isfinite (s.followSensitivity))
        sensitivityGain = std::pow (10.0f, s.followSensitivity / 20.0f);
}

void NimbModulation::begin (const Settings& s, double bpm, double ppq, bool isPlaying)
{
    settings = s;
    const double tempo = std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : 120.0;
    const bool positionUsable = isPlaying && std::isfinite (ppq);

    setFollowTimes (s);

    // Re-routing fades the old destination out while the new one fades in.
    const int targets[numRoutes] = { s.flow1Target, s.flow2Target, s.followTarget };
    const float routeDepths[numRoutes] = { s.flow1Depth, s.flow2Depth, s.followDepth };
    for (int r = 0; r < numRoutes; ++r)
    {
        const float depth = std::isfinite (routeDepths[r]) ? routeDepths[r] : 0.0f;
        for (int k = 0; k < numDestinations; ++k)
            depths[(size_t) r][(size_t) k].setTargetValue (targets[r] == k + 1 ? depth : 0.0f);
    }

    listLiveDepths (false);

    beginFlow (flows[0], s.flow1Sync, s.flow1Division, s.flow1Rate, tempo, ppq, positionUsable);
    beginFlow (flows[1], s.flow2Sync, s.flow2Division, s.flow2Rate, tempo, ppq, positionUsable);
}

void NimbModulation::settle() noexcept
{
    for (auto& flow : flows)
        nimbSettle (flow.rate);
    for (auto& route : depths)
        nimbSettle (route);
}

void NimbModulation::beginFlow (Flow& flow, bool sync, int division, float rate, double bpm, double ppq, bool positionUsable)
{
    if (! sync)
    {
        if (std::isfinite (rate))
            flow.rate.setTargetValue (rate);
        flow.correction = 0.0;
        flow.correctionLeft = 0;
        flow.locked = false;
        return;
    }

    const double beats = NimbRhythm::motionBeatsAt (division);
    flow.rate.setCurrentAndTargetValue ((float) NimbRhythm::syncedRate (bpm, beats));

    if (! positionUsable)
    {
        flow.correction = 0.0;
        flow.correctionLeft = 0;
        flow.locked = false;
        return;
    }

    // Only a jump of the host (or a tempo change) starts a correction; a steady
    // transport keeps meeting the tracker that runs alongside the Flow.
    const double host = fractionalPart (ppq / beats);
    if (! flow.locked || std::abs (std::remainder (host - flow.tracker, 1.0)) > jumpTolerance)
    {
        // The remainder is within -0.5..0.5, so the pull takes the shorter way round.
        flow.correction = std::remainder (host - flow.phase, 1.0) / (correctionSeconds * sampleRate);
        flow.correctionLeft = (int) (correctionSeconds * sampleRate);
    }
    flow.tracker = host;
    flow.locked = true;
}

float NimbModulation::drawWander() noexcept
{
    return (float) ((double) (random.step() >> 8) * (1.0 / 8388608.0) - 1.0);
}

float NimbModulation::advanceFlow (Flow& flow, int wave) noexcept
{
    const double p = flow.phase;
    float value;
    switch (wave)
    {
        case 1: // Triangle: -1 at the cycle start, +1 at mid-cycle
            value = (float) (1.0 - 4.0 * std::abs (p - 0.5));
            break;
        case 2: // Wander: a cosine glide from one random value to the next
        {
            const float u = nimbRaisedCosine (p);
            value = flow.wanderFrom * (1.0f - u) + flow.wanderTo * u;
            break;
        }
        default:
            value = nimbSinTurns (p);
            break;
    }
    flow.smoothed += waveSmoothing * (value - flow.smoothed);

    const double step = (double) flow.rate.getNextValue() / sampleRate;
    flow.phase += step;
    flow.tracker = fractionalPart (flow.tracker + step);
    if (flow.correctionLeft > 0)
    {
        flow.phase += flow.correction;
        --flow.correctionLeft;
    }
    if (flow.phase >= 1.0 || flow.phase < 0.0)
    {
        flow.phase -= std::floor (flow.phase);
        // Every wrap draws, whatever the wave, so switching to Wander mid-run
        // continues the same random sequence.
        flow.wanderFrom = flow.wanderTo;
        flow.wanderTo = drawWander();
    }
    return flow.smoothed;
}

NimbModulation::TargetOutputs NimbModulation::tick (float level, float motionScale)
{
    if (! std::isfinite (level))
        level = 0.0f;
    if (! std::isfinite (motionScale))
        motionScale = 0.0f;

    const float flow1 = advanceFlow (flows[0], settings.flow1Wave);
    const float flow2 = advanceFlow (flows[1], settings.flow2Wave);

    // Bounded so that a level near the largest float, raised by the
    // sensitivity, cannot overflow: the mapping below is 1 long before.
    const float x = std::min (sensitivityGain * level, 1.0e30f);
    envelope += (envelope < x ? followAttackStep : followReleaseStep) * (x - envelope);
    const float follow = envelope / (envelope + 0.15f);

    const float values[numRoutes] = { flow1, flow2, follow };
    const int targets[numRoutes] = { settings.flow1Target, settings.flow2Target, settings.followTarget };
    float now[numRoutes] = {};
    TargetOutputs out {};
    for (int i = 0; i < liveCount; ++i)
    {
        const int r = live[(size_t) i].route, k = live[(size_t) i].slot;
        const float contribution = values[r] * depths[(size_t) r][(size_t) k].getNextValue() * motionScale;
        out[(size_t) k + 1] += contribution;
        if (targets[r] == k + 1)
            now[r] = contribution;
    }

    shown.flow1Wave = flow1;
    shown.flow2Wave = flow2;
    shown.followLevel = follow;
    shown.flow1Output = now[0];
    shown.flow2Output = now[1];
    shown.followOutput = now[2];
    return out;
}
