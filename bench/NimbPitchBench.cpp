// Cost of the shimmer and drift stages at 48 kHz. NimbPitch is measured a
// hop at a time (512 ticks, i.e. one frame for each channel) next to the bare
// transforms of that hop, so the share of the FFTs in a frame is visible.
#include "engine/NimbDrift.h"
#include "engine/NimbPitch.h"
#include "engine/NimbSilk.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;

std::vector<float> benchNoise (int length)
{
    juce::Random random (42);
    std::vector<float> v ((size_t) length);
    for (auto& x : v)
        x = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
    return v;
}

const float benchRatios[] = { 1.4983071f, 2.0f, 2.9966142f };
} // namespace

/** One hop of the shifter: 512 ticks, including both channels' frame. Arg: interval 0..2. */
static void BM_NimbPitchHop (benchmark::State& state)
{
    auto pitch = std::make_unique<NimbPitch>();
    pitch->prepare (benchRate);
    const float ratio = benchRatios[state.range (0)];
    const auto noise = benchNoise (8192);
    size_t n = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 512; ++i, n = (n + 1) & 8191)
        {
            float l = noise[n], r = noise[8191 - n];
            pitch->tick (l, r, ratio);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (BM_NimbPitchHop)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

/** The transforms alone of one hop: two forward and two inverse 4096-point
    real FFTs. Arg 0: JUCE 7's portable FFT (what the shifter used before);
    arg 1: FFTW's single-precision plans, as the shifter makes them. */
static void BM_NimbPitchHopTransformsOnly (benchmark::State& state)
{
    constexpr int n = NimbPitch::size;
    const auto noise = benchNoise (n);
    if (state.range (0) == 0)
    {
        juce::dsp::FFT fft (NimbPitch::fftOrder);
        std::vector<float> buffer (2 * n);
        for (auto _ : state)
            for (int channel = 0; channel < 2; ++channel)
            {
                std::copy (noise.begin(), noise.end(), buffer.begin());
                std::fill (buffer.begin() + n, buffer.end(), 0.0f);
                fft.performRealOnlyForwardTransform (buffer.data());
                std::fill (buffer.begin() + n, buffer.end(), 0.0f);
                fft.performRealOnlyInverseTransform (buffer.data());
                benchmark::DoNotOptimize (buffer.data());
            }
        return;
    }
    float* frame = fftwf_alloc_real (n);
    fftwf_complex* spectrum = fftwf_alloc_complex (n / 2 + 1);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d (n, frame, spectrum, FFTW_ESTIMATE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d (n, spectrum, frame, FFTW_ESTIMATE);
    for (auto _ : state)
        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy (noise.begin(), noise.end(), frame);
            fftwf_execute_dft_r2c (forward, frame, spectrum);
            fftwf_execute_dft_c2r (inverse, spectrum, frame);
            benchmark::DoNotOptimize (frame);
        }
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (frame);
    fftwf_free (spectrum);
}
BENCHMARK (BM_NimbPitchHopTransformsOnly)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

/** NimbSilk::tick per sample (its shifter frames included, amortised). */
static void BM_NimbSilkTick (benchmark::State& state)
{
    auto silk = std::make_unique<NimbSilk>();
    silk->prepare (benchRate);
    silk->begin (0.6f, 0.5f, 6500.0f, 1, 0.65f, 240.0f);
    const auto noise = benchNoise (8192);
    size_t n = 0;
    for (auto _ : state)
    {
        float l = noise[n], r = noise[8191 - n];
        silk->tick (l, r, 0.05f);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
        n = (n + 1) & 8191;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_NimbSilkTick);

/** NimbDrift::tick per sample. Arg: the character cross-fade in percent (0 linear, 100 cubic, 50 both). */
static void BM_NimbDriftTick (benchmark::State& state)
{
    NimbDrift drift;
    drift.prepare (benchRate);
    drift.begin ({ 20.0f, 0.3f, 0.5f, 0.5f });
    const float refined = (float) state.range (0) / 100.0f;
    const auto noise = benchNoise (8192);
    size_t n = 0;
    for (auto _ : state)
    {
        float l = noise[n], r = noise[8191 - n];
        drift.tick (l, r, refined, 2.0f);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
        n = (n + 1) & 8191;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_NimbDriftTick)->Arg (0)->Arg (50)->Arg (100);
