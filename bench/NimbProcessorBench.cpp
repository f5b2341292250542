// Whole-plug-in cost: one processBlock at 48 kHz, 512-sample stereo blocks,
// on the signal the peer reverb gets in NimbPeerBench.cpp (scripts/bench
// prints each case as a ratio to it).
#include "NimbBenchPlay.h"
#include "plugin/NimbProcessor.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace
{
void setParameter (NimbProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** `silent`: the input ends after the warm-up and the timed blocks are the
    decaying tails (where denormals would show); the case's iteration count
    says how many. */
void processBlock (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> values, bool silent = false)
{
    using Signal = NimbBenchSignal;
    NimbProcessor processor;
    for (const auto& [id, value] : values)
        setParameter (processor, id, value);
    processor.prepareToPlay (Signal::rate, Signal::block);

    nimbBenchPlay (state, processor, silent);
}

const std::initializer_list<std::pair<const char*, float>> everythingOn {
    { "shimmer", 0.6f }, { "drift", 15.0f }, { "filterOn", 1.0f }, { "filterDepth", 1.0f },
    { "echoOn", 1.0f }, { "panOn", 1.0f }, { "stutterOn", 1.0f },
    { "flow1Target", 1.0f }, { "flow2Target", 4.0f }, { "followTarget", 6.0f }
};
constexpr int sixtySecondsOfBlocks = (int) (60.0 * NimbBenchSignal::rate / NimbBenchSignal::block);
} // namespace

static void ProcessBlockRefinedDefaults (benchmark::State& s) { processBlock (s, {}); }
static void ProcessBlockOriginalDefaults (benchmark::State& s) { processBlock (s, { { "refined", 0.0f } }); }
static void ProcessBlockRefinedAllRoutes (benchmark::State& s)
{
    processBlock (s, { { "flow1Target", 1.0f }, { "flow2Target", 4.0f }, { "followTarget", 6.0f } });
}
/** Shimmer, Drift, every Flow/Follow route, Filter, Echo, Auto Pan and Rhythm. */
static void ProcessBlockEverythingOn (benchmark::State& s) { processBlock (s, everythingOn); }
/** The minute after the input stops, Refined defaults and everything on. */
static void ProcessBlockSilenceRefinedDefaults (benchmark::State& s) { processBlock (s, {}, true); }
static void ProcessBlockSilenceEverythingOn (benchmark::State& s) { processBlock (s, everythingOn, true); }
BENCHMARK (ProcessBlockRefinedDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockOriginalDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockRefinedAllRoutes)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockEverythingOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockSilenceRefinedDefaults)->Iterations (sixtySecondsOfBlocks)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockSilenceEverythingOn)->Iterations (sixtySecondsOfBlocks)->Unit (benchmark::kMicrosecond);

/** Heap memory of one instance (constructed and prepared for 512-sample
    blocks at the rate in the argument), as glibc's allocator counts it. */
static void InstanceMemory (benchmark::State& state)
{
    const auto inUse = [] { const auto m = mallinfo2(); return (double) (m.uordblks + m.hblkhd); };
    double bytes = 0.0;
    for (auto _ : state)
    {
        const double before = inUse();
        auto processor = std::make_unique<NimbProcessor>();
        processor->prepareToPlay ((double) state.range (0), NimbBenchSignal::block);
        bytes = inUse() - before;
        benchmark::DoNotOptimize (processor.get());
    }
    state.counters["MiB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK (InstanceMemory)->Arg (48000)->Arg (96000)->Iterations (1)->Unit (benchmark::kMillisecond);
