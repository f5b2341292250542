#pragma once

// Drift, the final effects, the rhythm stage and the modulation, each next to
// its plain reference (tests/engine/reference), driven the same way: for the
// tests that hold the optimised stages to the code before.
#include "engine/NimbDrift.h"
#include "engine/NimbFinalEffects.h"
#include "engine/NimbModulation.h"
#include "engine/NimbStutter.h"
#include "engine/reference/NimbDriftReference.h"
#include "engine/reference/NimbFinalEffectsReference.h"
#include "engine/reference/NimbModulationReference.h"
#include "engine/reference/NimbStutterReference.h"

#include <cmath>
#include <functional>
#include <memory>

namespace NimbStagePasses
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr double twoPi = 6.283185307179586476925286766559;

/** One stage driven block by block: `begin` with the stage on or off before
    each block, then `tick` once per sample (sample index, left, right). */
struct Pass
{
    std::function<void (bool on)> begin;
    std::function<void (int, float&, float&)> tick;
};


template <typename Fast, typename Reference, typename Make>
Pass either (bool reference, Make make)
{
    if (reference)
        return make (std::make_shared<Reference>());
    return make (std::make_shared<Fast>());
}

/** A stage begun like the engine begins it at 120 bpm, not playing, settled
    at its resting settings first. */
template <typename Stage, typename Settings, typename Tick>
Pass hosted (std::shared_ptr<Stage> stage, std::function<Settings (bool on)> settings, Tick tick)
{
    stage->prepare (sampleRate);
    stage->begin (settings (false), 120.0, 0.0, false);
    stage->settle();
    return Pass { [=] (bool on) { stage->begin (settings (on), 120.0, 0.0, false); },
                  [=] (int i, float& l, float& r) { tick (*stage, i, l, r); } };
}

/** Drift at the given settings when on, at 0 cents when off; with
    `byModulation` the cents come from a route swinging through 0 instead. */
inline Pass drift (bool reference, NimbDrift::Settings settings, float refined, bool byModulation = false)
{
    return either<NimbDrift, NimbDriftReference> (reference, [=] (auto d)
    {
        d->prepare (sampleRate);
        auto resting = settings;
        resting.depth = 0.0f;
        d->begin (resting);
        d->settle();
        auto on = std::make_shared<bool> (false);
        return Pass { [=] (bool o)
                      {
                          *on = o;
                          d->begin (o && ! byModulation ? settings : resting);
                      },
                      [=] (int i, float& l, float& r)
                      {
                          const float cents = byModulation && *on ? (float) (20.0 * std::sin (twoPi * 2.0 * i / sampleRate)) : 0.0f;
                          d->tick (l, r, refined, cents);
                      } };
    });
}

/** Filter, Echo and Auto Pan as switched in `settings` when on, all off when off. */
inline Pass finalEffects (bool reference, NimbFinalEffects::Settings settings)
{
    return either<NimbFinalEffects, NimbFinalEffectsReference> (reference, [=] (auto fx)
    {
        std::function<NimbFinalEffects::Settings (bool)> at = [=] (bool on)
        {
            auto s = settings;
            s.filterOn = s.filterOn && on;
            s.echoOn = s.echoOn && on;
            s.panOn = s.panOn && on;
            return s;
        };
        return hosted (fx, at, [] (auto& stage, int, float& l, float& r) { stage.tick (l, r, true); });
    });
}

inline NimbFinalEffects::Settings effects (bool filter, bool echo, bool pan, float filterDepth = 1.5f)
{
    NimbFinalEffects::Settings s;
    s.filterOn = filter;
    s.echoOn = echo;
    s.panOn = pan;
    s.filterDepth = filterDepth;
    s.filterRate = 3.0f;
    s.filterResonance = 2.0f;
    s.filterCutoff = 1200.0f;
    s.echoSync = false;
    s.echoTime = 120.0f;
    s.echoFeedback = 0.6f;
    s.panSync = false;
    s.panRate = 4.0f;
    s.panShape = 1;
    return s;
}

inline Pass stutter (bool reference, NimbStutter::Settings settings)
{
    return either<NimbStutter, NimbStutterReference> (reference, [=] (auto st)
    {
        std::function<NimbStutter::Settings (bool)> at = [=] (bool on)
        {
            auto s = settings;
            s.stutterOn = on;
            return s;
        };
        return hosted (st, at, [] (auto& stage, int, float& l, float& r) { stage.tick (l, r); });
    });
}

inline NimbStutter::Settings rhythm (int mode)
{
    NimbStutter::Settings s;
    s.mode = mode;
    s.stutterSync = false;
    s.stutterRate = 6.0f;
    s.stutterDuty = 0.5f;
    s.tremoloWave = 2;
    return s;
}

/** The routes of `settings` when on, every target 0 when off. Left: the Drift
    and Position outputs; right: the second Flow's wave as displayed. */
inline Pass modulation (bool reference, NimbModulation::Settings settings)
{
    return either<NimbModulation, NimbModulationReference> (reference, [=] (auto m)
    {
        std::function<NimbModulation::Settings (bool)> at = [=] (bool on)
        {
            auto s = settings;
            if (! on)
                s.flow1Target = s.flow2Target = s.followTarget = 0;
            return s;
        };
        return hosted (m, at, [] (auto& stage, int, float& l, float& r)
        {
            const auto out = stage.tick (std::abs (l), 1.0f);
            l = out[5] + out[1];
            r = stage.display().flow2Wave;
        });
    });
}

inline NimbModulation::Settings routes()
{
    NimbModulation::Settings s;
    s.flow1Target = 5;
    s.flow1Depth = 0.8f;
    s.flow1Rate = 3.0f;
    s.flow2Wave = 2;
    s.flow2Rate = 7.0f;
    s.followTarget = 1;
    s.followDepth = 0.5f;
    return s;
}

inline const NimbDrift::Settings wandering { 15.0f, 0.7f, 0.5f, 0.6f };
} // namespace NimbStagePasses
