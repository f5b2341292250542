#pragma once

// The network's sample step, written once for any xsimd instruction set
// and built once per set: NimbSpace.cpp for the baseline, NimbKernelsAvx2.cpp
// for AVX2 with FMA. Everything here is a template on the instruction set
// or forced inline, so the AVX2 build never lends its code to callers of
// the baseline one.

#include "NimbSpaceNetwork.h"
#include "dsp/NimbInterpolation.h"
#include "dsp/NimbLanes.h"

namespace NimbSpaceLanes
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float inputGain = 0.16f;
constexpr float hadamardScale = 0.35355339f; // 1 / sqrt(8) keeps the mixing lossless
// Output and input sign rows: every line reaches both ears, with decorrelated polarity.
alignas (32) constexpr float leftSigns[8] = { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f };
alignas (32) constexpr float rightSigns[8] = { 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f };

/** In-place Sylvester-order Hadamard transform of eight values (unscaled):
    butterflies of neighbours, then of pairs, then of halves. a + (-b) is
    a - b to the bit, so the lanes add the sign-flipped partner. */
template <class Arch>
NIMB_LANES_INLINE void hadamard8 (float* v) noexcept
{
    using namespace NimbLanes;
#if XSIMD_WITH_AVX
    if constexpr (isAvx<Arch>)
    {
        const __m256 x = _mm256_loadu_ps (v);
        const __m256 s1 = _mm256_add_ps (_mm256_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0)),
                                         _mm256_mul_ps (_mm256_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1)), _mm256_setr_ps (1, -1, 1, -1, 1, -1, 1, -1)));
        const __m256 s2 = _mm256_add_ps (_mm256_shuffle_ps (s1, s1, _MM_SHUFFLE (1, 0, 1, 0)),
                                         _mm256_mul_ps (_mm256_shuffle_ps (s1, s1, _MM_SHUFFLE (3, 2, 3, 2)), _mm256_setr_ps (1, 1, -1, -1, 1, 1, -1, -1)));
        const __m256 s3 = _mm256_add_ps (_mm256_permute2f128_ps (s2, s2, 0x00),
                                         _mm256_mul_ps (_mm256_permute2f128_ps (s2, s2, 0x11), _mm256_setr_ps (1, 1, 1, 1, -1, -1, -1, -1)));
        _mm256_storeu_ps (v, s3);
        return;
    }
#endif
#if XSIMD_WITH_SSE2
    if constexpr (isSse2<Arch>)
    {
        __m128 h[2];
        for (int b = 0; b < 2; ++b)
        {
            const __m128 x = _mm_loadu_ps (v + 4 * b);
            const __m128 s1 = _mm_add_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0)),
                                          _mm_mul_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1)), _mm_setr_ps (1, -1, 1, -1)));
            h[b] = _mm_add_ps (_mm_shuffle_ps (s1, s1, _MM_SHUFFLE (1, 0, 1, 0)),
                               _mm_mul_ps (_mm_shuffle_ps (s1, s1, _MM_SHUFFLE (3, 2, 3, 2)), _mm_setr_ps (1, 1, -1, -1)));
        }
        _mm_storeu_ps (v, _mm_add_ps (h[0], h[1]));
        _mm_storeu_ps (v + 4, _mm_sub_ps (h[0], h[1]));
        return;
    }
#endif
    for (int half = 1; half < 8; half *= 2)
        for (int i = 0; i < 8; i += 2 * half)
            for (int k = i; k < i + half; ++k)
            {
                const float a = v[k], b = v[k + half];
                v[k] = a + b;
                v[k + half] = a - b;
            }
}

template <class Arch>
NIMB_LANES_INLINE void network (NimbSpaceNetwork& n, const float (&diffused)[2], double sizeScale, float& sumL, float& sumR) noexcept
{
    using Lanes = NimbLanes::Floats<Arch>;
    using Wide = NimbLanes::Doubles<Arch>;
    using Ints = NimbLanes::Ints<Arch>;
    constexpr int lines = NimbSpaceNetwork::lines, width = (int) Lanes::size, wide = (int) Wide::size;
    static_assert (lines % width == 0 && width == (int) Ints::size, "the eight lines fill whole batches");

    // Per line, in double like the positions: phase, then the sine's argument.
    alignas (32) float argument[lines], wobble[lines];
    for (int i = 0; i < lines; i += wide)
    {
        auto p = Wide::load_unaligned (n.phase + i) + Wide::load_unaligned (n.phaseStep + i);
        p = xsimd::select (p >= Wide (1.0), p - Wide (1.0), p);
        p.store_unaligned (n.phase + i);
        NimbLanes::narrow<Arch> (Wide (twoPi) * p, argument + i);
    }
    for (int i = 0; i < lines; i += width)
        xsimd::sin (Lanes::load_aligned (argument + i)).store_aligned (wobble + i);

    // All reads before any write. The read position index - delay lands in
    // [-size, size); a position rounded up onto the end wraps to the start.
    alignas (32) float t[lines], exponent[lines];
    alignas (32) std::int32_t whole[lines], start[lines];
    const Wide size ((double) n.size), index ((double) n.index);
    for (int i = 0; i < lines; i += wide)
    {
        const auto delay = Wide::load_unaligned (n.baseDelay + i) * Wide (sizeScale) + Wide (0.3) * NimbLanes::widen<Arch> (wobble + i);
        auto position = index - delay;
        position = xsimd::select (position < Wide (0.0), position + size, position);
        NimbLanes::truncate<Arch> (position, whole + i);
        NimbLanes::narrow<Arch> (position - NimbLanes::widen<Arch> (whole + i), t + i);
        // The gain follows the modulated delay, so each pass loses exactly the
        // share of 60 dB that its length represents within the tail time.
        NimbLanes::narrow<Arch> (Wide (n.decayPerSample) * delay, exponent + i);
    }
    const Ints ringSize (n.size);
    for (int i = 0; i < lines; i += width)
    {
        const auto j = Ints::load_aligned (whole + i);
        (xsimd::select (j >= ringSize, j - ringSize, j) - Ints (1)).store_aligned (start + i);
    }

    alignas (32) float y[lines], feedback[lines];
    const Lanes damping (n.dampingCoefficient);
    for (int i = 0; i < lines; i += width)
    {
        const float* from[width];
        for (int k = 0; k < width; ++k)
            from[k] = n.store + (i + k) * n.stride + start[i + k];
        Lanes taps[4];
        NimbLanes::fours<Arch> (from, taps);
        const auto out = NimbInterpolation::cubic (taps[0], taps[1], taps[2], taps[3], Lanes::load_aligned (t + i));
        out.store_aligned (y + i);
        const auto blocked = out - Lanes::load_unaligned (n.dcIn + i) + Lanes (0.9995f) * Lanes::load_unaligned (n.dcOut + i);
        out.store_unaligned (n.dcIn + i);
        blocked.store_unaligned (n.dcOut + i);
        auto lp = Lanes::load_unaligned (n.lowPass + i);
        lp += damping * (blocked - lp);
        lp.store_unaligned (n.lowPass + i);
        (lp * xsimd::exp (Lanes::load_aligned (exponent + i))).store_aligned (feedback + i);
    }

    // The taps keep the order of the plain sums.
    for (int i = 0; i < lines; ++i)
    {
        sumL += leftSigns[i] * y[i];
        sumR += rightSigns[i] * y[i];
    }
    hadamard8<Arch> (feedback);
    const Lanes left (diffused[0]), right (diffused[1]);
    for (int i = 0; i < lines; i += width)
        (Lanes::load_aligned (feedback + i) * Lanes (hadamardScale)
         + Lanes (inputGain) * (Lanes::load_aligned (leftSigns + i) * left + Lanes::load_aligned (rightSigns + i) * right))
            .store_aligned (feedback + i);

    const int at = n.index;
    const int mirror = at == n.size - 1 ? -1 : at < 2 ? n.size + at : at;
    for (int i = 0; i < lines; ++i)
    {
        float* ring = n.store + i * n.stride;
        ring[at] = feedback[i];
        ring[mirror] = feedback[i]; // the guard that mirrors this sample, or the sample itself again
    }
    n.index = at + 1 == n.size ? 0 : at + 1;
}
} // namespace NimbSpaceLanes
