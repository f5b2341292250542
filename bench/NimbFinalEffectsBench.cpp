/*
 * Times the per-sample cost of the final effects with filter, echo and pan all on, and of the
 * stutter in four mode and pitch-lock combinations, at 48 kHz. Each iteration calls begin once, at
 * 120 bpm with an advancing host position, then ticks all 512 samples of one fixed noise block.
 * The per-block setup is therefore spread over 512 items.
 */
#include "engine/NimbFinalEffects.h"
#include "engine/NimbStutter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

/** A block of quiet noise, so no state settles into denormals or silence. */
std::vector<float> benchInput()
{
    std::vector<float> x ((size_t) benchBlock);
    std::uint32_t state = 12345u;
    for (auto& v : x)
    {
        // Linear congruential step with a fixed seed, so every run gets the same block; the
        // product wraps mod 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give [0, 1), which becomes [-0.1, 0.1).
        v = 0.2f * ((float) (state >> 8) / 16777216.0f - 0.5f);
    }
    return x;
}

void finalEffectsAllOn (benchmark::State& state)
{
    NimbFinalEffects fx;
    fx.prepare (benchRate);
    NimbFinalEffects::Settings s;
    s.filterOn = s.echoOn = s.panOn = true;
    s.filterDepth = 2.0f;
    s.filterRate = 1.0f;
    s.filterType = 1;
    const auto input = benchInput();
    double ppq = 0.0;
    for (auto _ : state)
    {
        fx.begin (s, 120.0, ppq, true);
        for (int i = 0; i < benchBlock; ++i)
        {
            // The right channel is the negated left, so the two channels differ.
            float l = input[(size_t) i], r = -input[(size_t) i];
            fx.tick (l, r, true);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
        // 512 / 48000 s is about 10.7 ms, which at 120 bpm (two beats a second) advances about
        // 0.0213 quarter notes.
        ppq += benchBlock / benchRate * 2.0;
    }
    state.SetItemsProcessed (state.iterations() * benchBlock);
}

void stutterMode (benchmark::State& state)
{
    NimbStutter stutter;
    stutter.prepare (benchRate);
    NimbStutter::Settings s;
    s.stutterOn = true;
    // Argument 0 picks the mode, and any nonzero argument 1 turns on pitch lock.
    s.mode = (int) state.range (0);
    s.stutterPitchLock = state.range (1) != 0;
    s.stutterDuty = 0.6f;
    s.tremoloWave = 2;
    const auto input = benchInput();
    double ppq = 0.0;
    for (auto _ : state)
    {
        stutter.begin (s, 120.0, ppq, true);
        for (int i = 0; i < benchBlock; ++i)
        {
            float l = input[(size_t) i], r = -input[(size_t) i];
            stutter.tick (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
        ppq += benchBlock / benchRate * 2.0;
    }
    state.SetItemsProcessed (state.iterations() * benchBlock);
}
} // namespace

// Items are samples (stereo pairs) at 48 kHz: real time needs 48 k items/s.
BENCHMARK (finalEffectsAllOn);
BENCHMARK (stutterMode)
    ->ArgNames ({ "mode", "pitchLock" })
    ->Args ({ 0, 0 }) // Repeat
    ->Args ({ 0, 1 }) // Repeat with Pitch Lock
    ->Args ({ 1, 0 }) // Gate
    ->Args ({ 2, 0 }); // Tremolo
