// Whole-plug-in cost: one processBlock at 48 kHz, 512-sample stereo blocks.
#include "plugin/NimbProcessor.h"
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
void setParameter (NimbProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processBlock (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> values)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    NimbProcessor processor;
    for (const auto& [id, value] : values)
        setParameter (processor, id, value);
    processor.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::int64 t = 0;
    auto fill = [&]
    {
        for (int i = 0; i < block; ++i, ++t)
        {
            // A decaying note every half second keeps the cloud and the attack detector busy.
            const double seconds = (double) (t % 24000) / rate;
            const auto v = (float) (0.3 * std::exp (-4.0 * seconds) * std::sin (2.0 * 3.14159265 * 261.6 * (double) t / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
    };
    for (int warm = 0; warm < 200; ++warm) // past the first second, so fragments are sounding
    {
        fill();
        processor.processBlock (buffer, midi);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double samples = (double) state.iterations() * block;
    state.counters["ns_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}
} // namespace

static void ProcessBlockRefinedDefaults (benchmark::State& s) { processBlock (s, {}); }
static void ProcessBlockOriginalDefaults (benchmark::State& s) { processBlock (s, { { "refined", 0.0f } }); }
static void ProcessBlockRefinedAllRoutes (benchmark::State& s)
{
    processBlock (s, { { "flow1Target", 1.0f }, { "flow2Target", 4.0f }, { "followTarget", 6.0f } });
}
static void ProcessBlockEverythingOn (benchmark::State& s)
{
    processBlock (s, { { "shimmer", 0.6f }, { "drift", 15.0f }, { "filterOn", 1.0f }, { "filterDepth", 1.0f },
                       { "echoOn", 1.0f }, { "panOn", 1.0f }, { "stutterOn", 1.0f } });
}
BENCHMARK (ProcessBlockRefinedDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockOriginalDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockRefinedAllRoutes)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessBlockEverythingOn)->Unit (benchmark::kMicrosecond);
