#include "NimbPitch.h"

#include <fftw3.h>
#include <sleef.h>
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;
constexpr double twoPi = 2.0 * pi;
constexpr double hopAdvance = pi / 4.0; // expected phase advance of bin 1 over one hop (2 pi x 512 / 4096)

/** x rounded to the nearest integer, ties to even, exactly as std::nearbyint
    in the default rounding mode for |x| < 2^51: adding 1.5 x 2^52 pushes the
    fraction out of the mantissa. Inline, where nearbyint is a library call
    on a baseline x86-64 build. */
inline double roundToEven (double x) noexcept
{
    constexpr double shifter = 6755399441055744.0; // 1.5 x 2^52
    return (x + shifter) - shifter; // not folded: the build keeps IEEE semantics (no -ffast-math)
}

/** x reduced into [-pi, pi]: the IEEE remainder by 2 pi, computed directly
    from the rounded quotient. For the phases met here (|x| < 3000) the result
    differs from std::remainder by at most a few units in the last place of a
    double, far below the float phases it feeds. */
inline double wrapPhase (double x) noexcept
{
    return x - twoPi * roundToEven (x * (1.0 / twoPi));
}

/** FFTW's planner is not thread-safe: the plans are made once for the whole
    process under this lock, on the first shifter's buffers, and shared by
    every shifter through the new-array interface (all buffers come from
    fftwf_malloc, so they share the plans' alignment). The last shifter
    destroys them. */
struct SharedPlans
{
    std::mutex lock;
    int users = 0;
    fftwf_plan forward = nullptr, inverse = nullptr;

    static SharedPlans& get()
    {
        static SharedPlans plans;
        return plans;
    }

    void acquire (float* frame, float* spectrum)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (users++ > 0)
            return;
        // Also serialises FFTW planning done by other code in the host process.
        fftwf_make_planner_thread_safe();
        // FFTW_ESTIMATE picks a plan without timing candidates, so the same
        // machine always computes the same output.
        auto* complex = reinterpret_cast<fftwf_complex*> (spectrum);
        forward = fftwf_plan_dft_r2c_1d (NimbPitch::size, frame, complex, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (NimbPitch::size, complex, frame, FFTW_ESTIMATE);
    }

    void release()
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (--users > 0)
            return;
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        forward = inverse = nullptr;
    }
};
} // namespace

NimbPitch::NimbPitch()
{
    for (int i = 0; i < size; ++i)
    {
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * i / size));
        // 3 is the sum of the squared Hann windows at eight-fold overlap, so
        // an unshifted signal comes back at unit gain; FFTW's inverse is not
        // normalised, hence the 1 / 4096 (a power of two: exact).
        synthesisWindow[(size_t) i] = window[(size_t) i] / 3.0f * (1.0f / (float) size);
    }
    frame = fftwf_alloc_real (size);
    spectrum = fftwf_alloc_real (2 * paddedBins);
    std::fill (frame, frame + size, 0.0f);
    std::fill (spectrum, spectrum + 2 * paddedBins, 0.0f);
    SharedPlans::get().acquire (frame, spectrum);
}

NimbPitch::~NimbPitch()
{
    SharedPlans::get().release();
    fftwf_free (frame);
    fftwf_free (spectrum);
}

void NimbPitch::prepare (double) { reset(); }

void NimbPitch::reset()
{
    for (auto& c : channels)
    {
        c.input.fill (0.0f);
        c.output.fill (0.0f);
        c.analysisPhase.fill (0.0f);
        c.synthesisPhase.fill (0.0f);
    }
    phase.fill (0.0f);
    magnitude.fill (0.0f);
    frequency.fill (0.0f);
    inputIndex = outputIndex = hopCounter = 0;
}

void NimbPitch::tick (float& left, float& right, float ratio)
{
    auto& l = channels[0];
    auto& r = channels[1];
    l.input[(size_t) inputIndex] = left;
    r.input[(size_t) inputIndex] = right;
    left = l.output[(size_t) outputIndex];
    right = r.output[(size_t) outputIndex];
    l.output[(size_t) outputIndex] = 0.0f;
    r.output[(size_t) outputIndex] = 0.0f;
    inputIndex = (inputIndex + 1) & (size - 1);
    outputIndex = (outputIndex + 1) & (2 * size - 1);

    if (++hopCounter >= hop)
    {
        hopCounter = 0;
        processFrame (l, ratio);
        processFrame (r, ratio);
    }
}

void NimbPitch::processFrame (Channel& channel, float ratio) noexcept
{
    // Analysis frame, oldest sample first: the ring from the write position on.
    const int head = inputIndex;
    const int firstRun = size - head;
    for (int i = 0; i < firstRun; ++i)
        frame[i] = channel.input[(size_t) (head + i)] * window[(size_t) i];
    for (int i = 0; i < head; ++i)
        frame[firstRun + i] = channel.input[(size_t) i] * window[(size_t) (firstRun + i)];

    fftwf_execute_dft_r2c (SharedPlans::get().forward, frame, reinterpret_cast<fftwf_complex*> (spectrum));

    // Phase and magnitude of every bin, four at a time (the padding bins are 0).
    // The magnitudes go to `frame`, free until the inverse transform.
    float* binMagnitude = frame;
    for (int k = 0; k < paddedBins; k += 4)
    {
        const __m128 a = _mm_load_ps (spectrum + 2 * k), b = _mm_load_ps (spectrum + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_store_ps (phase.data() + k, Sleef_atan2f4_u10 (im, re));
        _mm_store_ps (binMagnitude + k, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))));
    }

    magnitude.fill (0.0f);
    frequency.fill (0.0f);
    const double r = ratio;
    for (int k = 0; k < bins; ++k)
    {
        const float current = phase[(size_t) k];
        const float previous = channel.analysisPhase[(size_t) k];
        channel.analysisPhase[(size_t) k] = current;

        const double target = roundToEven ((double) k * r);
        if (target < 1.0 || target > (double) (size / 2 - 1))
            continue;

        // k x pi/4 is reduced modulo 2 pi up front ((k mod 8) x pi/4), which
        // leaves the wrapped deviation unchanged but keeps it exact for high bins.
        const double deviation = wrapPhase ((double) current - (double) previous - (double) (k & 7) * hopAdvance);
        const float m = binMagnitude[k];
        const auto t = (size_t) target;
        magnitude[t] += m;
        frequency[t] += (float) ((double) m * (deviation / hopAdvance + k) * r);
    }

    // New phases: each bin advances by its accumulated frequency (its own
    // index when empty, so it keeps turning).
    for (int j = 1; j < size / 2; ++j)
    {
        const float m = magnitude[(size_t) j];
        const double f = m > 1.0e-12f ? (double) frequency[(size_t) j] / (double) m : (double) j;
        channel.synthesisPhase[(size_t) j] = (float) wrapPhase ((double) channel.synthesisPhase[(size_t) j] + f * hopAdvance);
    }

    // Bins 0..2047 as (M cos, M sin), four at a time; bin 0's magnitude is
    // always 0 and bin 2048 stays 0.
    for (int j = 0; j < size / 2; j += 4)
    {
        const __m128 m = _mm_load_ps (magnitude.data() + j);
        const Sleef___m128_2 sc = Sleef_sincosf4_u10 (_mm_loadu_ps (channel.synthesisPhase.data() + j));
        const __m128 re = _mm_mul_ps (m, sc.y), im = _mm_mul_ps (m, sc.x);
        _mm_store_ps (spectrum + 2 * j, _mm_unpacklo_ps (re, im));
        _mm_store_ps (spectrum + 2 * j + 4, _mm_unpackhi_ps (re, im));
    }
    spectrum[2 * (size / 2)] = spectrum[2 * (size / 2) + 1] = 0.0f;

    fftwf_execute_dft_c2r (SharedPlans::get().inverse, reinterpret_cast<fftwf_complex*> (spectrum), frame);

    float* out = channel.output.data();
    const int mask = 2 * size - 1;
    for (int i = 0; i < size; ++i)
        out[(outputIndex + i) & mask] += frame[i] * synthesisWindow[(size_t) i];
}
