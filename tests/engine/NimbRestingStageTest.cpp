// Drift at 0 cents, Filter, Echo and Auto Pan when off, the rhythm stage when
// off and the modulation routing with no route skip their work. Each is held
// to its plain reference (the code before the skips): while resting the output
// is exactly the input (or exactly 0), and each comes back without a click.
#include "engine/NimbDrift.h"
#include "engine/NimbFinalEffects.h"
#include "engine/NimbModulation.h"
#include "engine/NimbStutter.h"
#include "engine/reference/NimbDriftReference.h"
#include "engine/reference/NimbFinalEffectsReference.h"
#include "engine/reference/NimbModulationReference.h"
#include "engine/reference/NimbStutterReference.h"
#include "helpers/NimbAllocationCounter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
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

struct Case
{
    const char* name;
    std::function<Pass (bool reference)> make;
    double bound; // largest difference from the reference allowed anywhere
    bool control = false; // outputs control values: 0 at rest, not the input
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
Pass drift (bool reference, NimbDrift::Settings settings, float refined, bool byModulation = false)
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
Pass finalEffects (bool reference, NimbFinalEffects::Settings settings)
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

NimbFinalEffects::Settings effects (bool filter, bool echo, bool pan, float filterDepth = 1.5f)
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

Pass stutter (bool reference, NimbStutter::Settings settings)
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

NimbStutter::Settings rhythm (int mode)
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
Pass modulation (bool reference, NimbModulation::Settings settings)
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

NimbModulation::Settings routes()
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

const NimbDrift::Settings wandering { 15.0f, 0.7f, 0.5f, 0.6f };

const Case cases[] = {
    { "Drift Refined", [] (bool ref) { return drift (ref, wandering, 1.0f); }, 0.0 },
    { "Drift Original", [] (bool ref) { return drift (ref, wandering, 0.0f); }, 0.0 },
    { "Drift by modulation", [] (bool ref) { return drift (ref, wandering, 1.0f, true); }, 0.0 },
    { "Filter", [] (bool ref) { return finalEffects (ref, effects (true, false, false)); }, 5.0e-3 },
    { "Echo", [] (bool ref) { return finalEffects (ref, effects (false, true, false)); }, 1.0e-3 },
    { "Auto Pan", [] (bool ref) { return finalEffects (ref, effects (false, false, true)); }, 0.0 },
    { "Filter, Echo, Auto Pan", [] (bool ref) { return finalEffects (ref, effects (true, true, true)); }, 5.0e-3 },
    { "Repeat", [] (bool ref) { return stutter (ref, rhythm (0)); }, 0.0 },
    { "Gate", [] (bool ref) { return stutter (ref, rhythm (1)); }, 0.0 },
    { "Tremolo", [] (bool ref) { return stutter (ref, rhythm (2)); }, 0.0 },
    { "Modulation", [] (bool ref) { return modulation (ref, routes()); }, 0.0, true },
};

/** On for 0.5 s, off for 1.5 s, on for 1 s, off for 0.3 s (too short to come
    to rest for some), on for 0.5 s. */
bool onAt (int block)
{
    const double t = (double) block * blockSize / sampleRate;
    return t < 0.5 || (t >= 2.0 && t < 3.0) || t >= 3.3;
}
constexpr int totalBlocks = (int) (3.8 * sampleRate) / blockSize;

/** Whether a block lies in the last half second of the long rest (Drift's
    envelope takes half a second to fall to 0). */
bool deepInRest (int block)
{
    const double t = (double) block * blockSize / sampleRate;
    return t >= 1.5 && t < 2.0;
}

void input (int i, float& l, float& r)
{
    l = (float) (0.5 * std::sin (twoPi * 440.0 * i / sampleRate));
    r = (float) (0.3 * std::sin (twoPi * 3100.0 * i / sampleRate) + 0.2 * std::sin (twoPi * 97.0 * i / sampleRate));
}
} // namespace

TEST (NimbRestingStage, MatchesTheReferenceAndRestsOnTheInputExactly)
{
    for (const auto& c : cases)
    {
        auto fast = c.make (false), reference = c.make (true);
        NimbAllocationCounter counter;
        double worst = 0.0;
        bool restIsExact = true;
        for (int b = 0, i = 0; b < totalBlocks; ++b)
        {
            fast.begin (onAt (b));
            reference.begin (onAt (b));
            for (int n = 0; n < blockSize; ++n, ++i)
            {
                float l, r;
                input (i, l, r);
                float fl = l, fr = r, rl = l, rr = r;
                fast.tick (i, fl, fr);
                reference.tick (i, rl, rr);
                worst = std::max ({ worst, std::abs ((double) fl - rl), std::abs ((double) fr - rr) });
                if (deepInRest (b) && ! c.control)
                    restIsExact = restIsExact && fl == l && fr == r && rl == l && rr == r;
                if (deepInRest (b) && c.control)
                    restIsExact = restIsExact && fl == 0.0f && rl == 0.0f && fr == rr;
            }
        }
        const auto allocations = counter.allocations() + counter.frees();
        EXPECT_LE (worst, c.bound) << c.name;
        EXPECT_TRUE (restIsExact) << c.name;
        EXPECT_EQ (allocations, 0u) << c.name;
    }
}

TEST (NimbRestingStage, ComesBackWithoutAClick)
{
    for (const auto& c : cases)
    {
        float largestStep[2] = {};
        for (bool reference : { false, true })
        {
            auto pass = c.make (reference);
            float previous[2] = {};
            for (int b = 0, i = 0; b < totalBlocks; ++b)
            {
                pass.begin (onAt (b));
                for (int n = 0; n < blockSize; ++n, ++i)
                {
                    float l = (float) (0.5 * std::sin (twoPi * 440.0 * i / sampleRate)), r = l;
                    pass.tick (i, l, r);
                    if (i > 0)
                        largestStep[reference] = std::max ({ largestStep[reference], std::abs (l - previous[0]),
                                                             std::abs (r - previous[1]) });
                    previous[0] = l;
                    previous[1] = r;
                }
            }
        }
        // No step larger than the stage that never rests makes (the input's
        // own largest step is 0.029).
        EXPECT_LE (largestStep[0], largestStep[1] * 1.01f + 1.0e-6f) << c.name << ", reference " << largestStep[1];
    }
}

// Filter and Echo rest from a clean state: from their return on, the output
// is that of a stage prepared afresh and switched on at the same moment (the
// filter's swing is off, so its LFO phase plays no part).
TEST (NimbRestingStage, FilterAndEchoReturnFromACleanState)
{
    auto returning = finalEffects (false, effects (true, true, false, 0.0f));
    for (int b = 0, i = 0; b < (int) (1.5 * sampleRate) / blockSize; ++b)
    {
        returning.begin (b < 50); // on for half a second, then at rest
        for (int n = 0; n < blockSize; ++n, ++i)
        {
            float l, r;
            input (i, l, r);
            returning.tick (i, l, r);
        }
    }
    auto fresh = finalEffects (false, effects (true, true, false, 0.0f));
    double worst = 0.0;
    for (int b = 0, i = 0; b < 100; ++b)
    {
        returning.begin (true);
        fresh.begin (true);
        for (int n = 0; n < blockSize; ++n, ++i)
        {
            float l, r;
            input (i, l, r);
            float xl = l, xr = r;
            returning.tick (i, l, r);
            fresh.tick (i, xl, xr);
            worst = std::max ({ worst, std::abs ((double) l - xl), std::abs ((double) r - xr) });
        }
    }
    EXPECT_EQ (worst, 0.0);
}

// The echo lines are longer than any rest worth keeping them for: while the
// echo rests it still silences them once through, so a return after a long
// rest, at its longest time, repeats nothing played before the rest.
TEST (NimbRestingStage, EchoAfterALongRestRepeatsNothingOld)
{
    NimbFinalEffects fx;
    fx.prepare (sampleRate);
    NimbFinalEffects::Settings s;
    s.echoSync = false;
    s.echoTime = 2000.0f;
    s.echoMix = 1.0f;
    auto run = [&] (bool on, double seconds, float level)
    {
        s.echoOn = on;
        float loudest = 0.0f;
        for (int b = 0; b < (int) (seconds * sampleRate) / blockSize; ++b)
        {
            fx.begin (s, 120.0, 0.0, false);
            for (int n = 0; n < blockSize; ++n)
            {
                float l = level, r = 0.5f * level;
                fx.tick (l, r, true);
                loudest = std::max ({ loudest, std::abs (l), std::abs (r) });
            }
        }
        return loudest;
    };
    run (true, 2.0, 0.5f);
    run (false, 13.0, 0.5f);
    EXPECT_EQ (run (true, 3.0, 0.0f), 0.0f);
}
