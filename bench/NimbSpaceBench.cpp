// Per-sample cost of the Refined room and of the Flow/Follow modulation at
// 48 kHz. Each iteration runs one 512-sample block; the "per_sample" counter
// is the time of one tick.
#include "engine/NimbModulation.h"
#include "engine/NimbSpace.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

std::array<float, benchBlock> noiseBlock (int seed)
{
    std::array<float, benchBlock> block {};
    juce::Random random (seed);
    for (auto& x : block)
        x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    return block;
}

void perSample (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * benchBlock,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Steady settings with every stage doing work (swell and ducking on). */
void NimbSpaceTick (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    NimbSpace space;
    space.prepare (benchRate);
    NimbSpace::Settings settings;
    settings.swell = 300.0f;
    settings.duck = 0.5f;
    const auto input = noiseBlock (1);

    for (auto _ : state)
    {
        space.begin (settings);
        for (int i = 0; i < benchBlock; ++i)
        {
            float l = input[(size_t) i], r = -input[(size_t) i];
            space.tick (l, r, std::abs (l), false);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    perSample (state);
}

/** Settings that change every block, so every ramp and coefficient moves. */
void NimbSpaceTickMoving (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    NimbSpace space;
    space.prepare (benchRate);
    NimbSpace::Settings a, b;
    a.swell = 300.0f; a.duck = 0.5f;
    b.tail = 9.0f; b.size = 0.3f; b.damping = 3000.0f; b.diffusion = 0.4f; b.swell = 900.0f; b.duck = 0.8f; b.release = 200.0f;
    const auto input = noiseBlock (2);

    bool flip = false;
    for (auto _ : state)
    {
        space.begin ((flip = ! flip) ? a : b);
        for (int i = 0; i < benchBlock; ++i)
        {
            float l = input[(size_t) i], r = input[(size_t) (benchBlock - 1 - i)];
            space.tick (l, r, std::abs (l), false);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    perSample (state);
}

/** All three routes active: Flow I free Sine, Flow II synced Wander locked to
    a playing host, Follow on the input. */
void NimbModulationTick (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    NimbModulation modulation;
    modulation.prepare (benchRate);
    NimbModulation::Settings settings;
    settings.flow1Target = 1; settings.flow1Depth = 0.4f; settings.flow1Rate = 0.7f;
    settings.flow2Target = 3; settings.flow2Depth = -0.5f; settings.flow2Wave = 2;
    settings.flow2Sync = true; settings.flow2Division = 4;
    settings.followTarget = 6; settings.followDepth = 0.8f;
    const auto input = noiseBlock (3);

    double ppq = 0.0;
    for (auto _ : state)
    {
        modulation.begin (settings, 120.0, ppq, true);
        ppq += benchBlock * 2.0 / benchRate;
        for (int i = 0; i < benchBlock; ++i)
            benchmark::DoNotOptimize (modulation.tick (std::abs (input[(size_t) i]), 0.6f));
    }
    perSample (state);
}
} // namespace

BENCHMARK (NimbSpaceTick);
BENCHMARK (NimbSpaceTickMoving);
BENCHMARK (NimbModulationTick);
