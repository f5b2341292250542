#pragma once

#include "NimbBenchSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <benchmark/benchmark.h>

/** Times a prepared processor the one way Nimb and the peer reverb are both
    measured: the warm-up blocks, then one timed processBlock per iteration on
    a fresh block of the shared signal. With `silentAfterWarmUp` the input ends
    after the warm-up and the timed blocks are the decaying tails. */
inline void nimbBenchPlay (benchmark::State& state, juce::AudioProcessor& processor, bool silentAfterWarmUp = false)
{
    using Signal = NimbBenchSignal;
    juce::AudioBuffer<float> buffer (2, Signal::block);
    juce::MidiBuffer midi;
    Signal signal;
    const auto fill = [&]
    {
        signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), Signal::block);
        midi.clear();
    };
    for (int warm = 0; warm < Signal::warmUpBlocks; ++warm)
    {
        fill();
        processor.processBlock (buffer, midi);
    }
    if (silentAfterWarmUp)
        signal.silentFrom = signal.t;
    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double samples = (double) state.iterations() * Signal::block;
    state.counters["ns_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / Signal::rate, benchmark::Counter::kIsRate);
}
