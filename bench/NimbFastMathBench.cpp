// The inlined sine and tanh of NimbFastMath against the C library and SLEEF's
// scalar functions, over 1024 arguments like a per-sample LFO or drive sees.
#include "engine/dsp/NimbFastMath.h"

#include <benchmark/benchmark.h>
#include <sleef.h>
#include <array>
#include <cmath>

namespace
{
// Returns 1024 arguments spread evenly over scale × [-0.5, 0.5) plus a ripple of 0 to 0.006 from i
// % 7. With scale 4, i = 0 gives -2.0, i = 512 gives 0.001 and i = 1023 gives about 1.997.
std::array<float, 1024> arguments (float scale)
{
    std::array<float, 1024> a {};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = scale * ((float) i / (float) a.size() - 0.5f) + 0.001f * (float) (i % 7);
    return a;
}

template <typename Function>
void run (benchmark::State& state, float scale, Function function)
{
    // Built once, outside the timed loop, so only the calls are timed.
    const auto a = arguments (scale);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float x : a)
            sum += function (x);
        // Summing every result and passing the sum here stops the compiler from dropping the
        // calls.
        benchmark::DoNotOptimize (sum);
    }
    // One item per call, so the rate reads as calls per second.
    state.SetItemsProcessed (state.iterations() * (int64_t) a.size());
}
} // namespace

// The sine cases take turns: libm gets 2π·t and SLEEF's sinpi gets 2t, since sinpi(x) is sin(πx).
// With scale 4 that covers about two cycles on each side of zero.
static void BM_SinTurnsLibmDouble (benchmark::State& s) { run (s, 4.0f, [] (float t) { return (float) std::sin (6.283185307179586 * t); }); }
static void BM_SinTurnsLibmFloat (benchmark::State& s) { run (s, 4.0f, [] (float t) { return std::sin (6.2831853f * t); }); }
static void BM_SinTurnsSleef (benchmark::State& s) { run (s, 4.0f, [] (float t) { return Sleef_sinpif_u05 (2.0f * t); }); }
static void BM_SinTurnsNimb (benchmark::State& s) { run (s, 4.0f, [] (float t) { return nimbSinTurns (t); }); }
// Scale 8 gives arguments of about -4 to 4, reaching well into tanh's flat region.
static void BM_TanhLibm (benchmark::State& s) { run (s, 8.0f, [] (float x) { return std::tanh (x); }); }
static void BM_TanhSleef (benchmark::State& s) { run (s, 8.0f, [] (float x) { return Sleef_tanhf_u35 (x); }); }
static void BM_TanhNimb (benchmark::State& s) { run (s, 8.0f, [] (float x) { return nimbTanh (x); }); }
BENCHMARK (BM_SinTurnsLibmDouble);
BENCHMARK (BM_SinTurnsLibmFloat);
BENCHMARK (BM_SinTurnsSleef);
BENCHMARK (BM_SinTurnsNimb);
BENCHMARK (BM_TanhLibm);
BENCHMARK (BM_TanhSleef);
BENCHMARK (BM_TanhNimb);
