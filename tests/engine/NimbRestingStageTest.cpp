// Drift at 0 cents, Filter, Echo and Auto Pan when off, the rhythm stage when
// off and the modulation routing with no route skip their work. Each is held
// to its plain reference (the code before the skips and the polynomial sines):
// while resting the output is exactly the input (or exactly 0), elsewhere
// within -100 dBFS of the reference but where a stage returns from a clean
// state, and each comes back without a click.
#include "engine/NimbStagePasses.h"
#include "helpers/NimbAllocationCounter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace NimbStagePasses;

struct Case
{
    const char* name;
    std::function<Pass (bool reference)> make;
    double bound; // largest difference from the reference allowed anywhere (1e-5: -100 dBFS)
    bool control = false; // outputs control values: 0 at rest, not the input
};

const Case cases[] = {
    { "Drift Refined", [] (bool ref) { return drift (ref, wandering, 1.0f); }, 1.0e-5 },
    { "Drift Original", [] (bool ref) { return drift (ref, wandering, 0.0f); }, 1.0e-5 },
    { "Drift by modulation", [] (bool ref) { return drift (ref, wandering, 1.0f, true); }, 1.0e-5 },
    { "Filter", [] (bool ref) { return finalEffects (ref, effects (true, false, false)); }, 5.0e-3 },
    { "Echo", [] (bool ref) { return finalEffects (ref, effects (false, true, false)); }, 1.0e-3 },
    { "Auto Pan", [] (bool ref) { return finalEffects (ref, effects (false, false, true)); }, 2.0e-4 }, // its triangle: see NimbFastSinesContract
    { "Filter, Echo, Auto Pan", [] (bool ref) { return finalEffects (ref, effects (true, true, true)); }, 5.0e-3 },
    { "Repeat", [] (bool ref) { return stutter (ref, rhythm (0)); }, 1.0e-5 },
    { "Gate", [] (bool ref) { return stutter (ref, rhythm (1)); }, 1.0e-5 },
    { "Tremolo", [] (bool ref) { return stutter (ref, rhythm (2)); }, 1.0e-5 },
    { "Modulation", [] (bool ref) { return modulation (ref, routes()); }, 1.0e-5, true },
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
                    restIsExact = restIsExact && fl == 0.0f && rl == 0.0f;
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
