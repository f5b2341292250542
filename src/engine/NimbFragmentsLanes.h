#pragma once

// The fragments' render step, written once for any xsimd instruction set
// and built once per set: NimbFragments.cpp for the baseline, NimbKernelsAvx2.cpp
// for AVX2 with FMA. Everything here is a template on the instruction set
// or forced inline, so the AVX2 build never lends its code to callers of
// the baseline one.

#include "NimbFragments.h"
#include "dsp/NimbLanes.h"

#include <cstddef>
#include <cstdint>

namespace NimbFragmentsLanes
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** The windows of the sounding fragments: a Hann window, or with a shape other
    than 0.5 the powered Hann with 4 ms raised-cosine edges. */
template <class Arch>
NIMB_LANES_INLINE NimbLanes::Floats<Arch> window (NimbLanes::Floats<Arch> hannPhase, NimbLanes::Floats<Arch> shape, NimbLanes::Floats<Arch> edge,
                                                  bool anyShaped) noexcept
{
    using Lanes = NimbLanes::Floats<Arch>;
    auto hann = Lanes (0.5f) - Lanes (0.5f) * xsimd::cos (hannPhase);
    if (! anyShaped)
        return hann;
    const auto exponent = xsimd::exp2 (Lanes (4.0f) * (shape - Lanes (0.5f)));
    const auto edges = Lanes (0.5f) - Lanes (0.5f) * xsimd::cos (Lanes (3.14159265358979f) * edge);
    const auto shaped = xsimd::pow (xsimd::max (hann, Lanes (0.0f)), exponent) * edges;
    return xsimd::select (shape != Lanes (0.5f), shaped, hann);
}

/** Everything the batches of sounding fragments need, in slot order; the
    lanes after the last sounding fragment are zero. */
struct Sounding
{
    static constexpr int capacity = NimbFragments::count + 8; // room for a batch's spare lanes
    int slots[NimbFragments::count];
    int count = 0;
    bool anyShaped = false, anyFraction = false;
    alignas (32) float hannPhase[capacity], shape[capacity], edge[capacity], fraction[capacity], gainLeft[capacity], gainRight[capacity];
    alignas (32) std::int32_t whole[capacity], next[capacity];
};

/** Bit g set when fragment g sounds (age < length). */
NIMB_LANES_INLINE std::uint32_t soundingMask (const NimbFragments::Grains& grains) noexcept
{
    std::uint32_t mask = 0;
#if XSIMD_WITH_SSE2
    static_assert (offsetof (NimbGrain, length) == offsetof (NimbGrain, age) + 4, "age and length side by side");
    // Four fragments at a time: their (age, length) pairs into an age and a length vector.
    const auto pair = [&] (int g) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (&grains[(size_t) g].age)); };
    for (int g = 0; g < NimbFragments::count; g += 4)
    {
        const __m128i low = _mm_unpacklo_epi32 (pair (g), pair (g + 1)), high = _mm_unpacklo_epi32 (pair (g + 2), pair (g + 3));
        const __m128i sounding = _mm_cmplt_epi32 (_mm_unpacklo_epi64 (low, high), _mm_unpackhi_epi64 (low, high));
        mask |= (std::uint32_t) _mm_movemask_ps (_mm_castsi128_ps (sounding)) << g;
    }
#else
    for (int g = 0; g < NimbFragments::count; ++g)
        mask |= (std::uint32_t) (grains[(size_t) g].age < grains[(size_t) g].length) << g;
#endif
    return mask;
}

/** The linear read of ring at the lanes' fragments: the sample itself where
    the fraction is 0, as the plain read does. */
template <class Arch>
NIMB_LANES_INLINE NimbLanes::Floats<Arch> read (const float* ring, const std::int32_t* index, const std::int32_t* next, const float* fraction,
                                                bool anyFraction) noexcept
{
    using Lanes = NimbLanes::Floats<Arch>;
    const auto a = NimbLanes::gather<Arch> (ring, index);
    if (! anyFraction)
        return a;
    const auto t = Lanes::load_aligned (fraction);
    return xsimd::select (t == Lanes (0.0f), a, a + t * (NimbLanes::gather<Arch> (ring, next) - a));
}

template <class Arch>
NIMB_LANES_INLINE void render (NimbFragments::Grains& grains, const NimbFragments::Source& source, NimbFragments::Sums& sums) noexcept
{
    using Lanes = NimbLanes::Floats<Arch>;
    using Ints = NimbLanes::Ints<Arch>;
    constexpr int width = (int) Lanes::size;
    static_assert (NimbFragments::count % width == 0 && width <= 8 && width == (int) Ints::size, "the fragments fill whole batches");
    const int capacity = source.capacity;

    std::uint32_t mask = soundingMask (grains);
    if (mask == 0)
        return;
    Sounding s;
    for (; mask != 0; mask &= mask - 1)
    {
        const int g = __builtin_ctz (mask);
        const auto& grain = grains[(size_t) g];
        const int k = s.count++;
        s.slots[k] = g;
        s.hannPhase[k] = (float) (twoPi * grain.age / grain.length);
        s.shape[k] = grain.shape;
        s.edge[k] = 0.0f;
        if (grain.shape != 0.5f)
        {
            const int fromEdge = grain.age < grain.length - grain.age ? grain.age : grain.length - grain.age;
            const double edge = (double) fromEdge / source.edgeSamples;
            s.edge[k] = (float) (1.0 < edge ? 1.0 : edge);
            s.anyShaped = true;
        }
        const int idx = (int) grain.position;
        s.whole[k] = idx;
        s.fraction[k] = (float) (grain.position - idx);
        s.anyFraction = s.anyFraction || s.fraction[k] != 0.0f;
        const float gain = grain.gain;
        s.gainLeft[k] = grain.gainOnLeft ? gain : 1.0f;
        s.gainRight[k] = grain.gainOnLeft ? 1.0f : gain;
    }
    const int lanes = (s.count + width - 1) / width * width;
    {
        // The last batch's spare lanes.
        const int k = s.count;
        for (auto* field : { s.hannPhase, s.shape, s.edge, s.fraction, s.gainLeft, s.gainRight })
            Lanes (0.0f).store_unaligned (field + k);
        Ints (0).store_unaligned (s.whole + k);
    }
    if (s.anyFraction)
    {
        const Ints ring (capacity);
        for (int i = 0; i < lanes; i += width)
        {
            const auto after = Ints::load_aligned (s.whole + i) + Ints (1);
            xsimd::select (after >= ring, Ints (0), after).store_aligned (s.next + i);
        }
    }

    // In Refined the attack envelope at the fragment, halfway to its
    // look-ahead and at it ducks the fragment; in Original (R = 0) the duck is
    // exactly 1 whatever the look-ahead finds.
    alignas (32) std::int32_t probes[2][Sounding::capacity], probesNext[2][Sounding::capacity];
    const bool ducking = source.refinedFade != 0.0f;
    if (ducking)
    {
        const Ints now (source.now), ring (capacity), limit (source.probeLimit), zero (0), one (1);
        for (int i = 0; i < lanes; i += width)
        {
            const auto idx = Ints::load_aligned (s.whole + i);
            const auto distance = xsimd::select (now >= idx, now - idx, now - idx + ring);
            auto probe = distance - Ints (2);
            probe = xsimd::select (probe < zero, zero, probe);
            probe = xsimd::select (probe > limit, limit, probe);
            const Ints reach[2] = { idx + (probe >> 1), idx + probe };
            for (int r = 0; r < 2; ++r)
            {
                const auto at = xsimd::select (reach[r] >= ring, reach[r] - ring, reach[r]);
                at.store_aligned (probes[r] + i);
                if (s.anyFraction)
                    xsimd::select (at + one >= ring, zero, at + one).store_aligned (probesNext[r] + i);
            }
        }
    }

    alignas (32) float terms[4][Sounding::capacity];
    const Lanes fade (source.refinedFade);
    for (int i = 0; i < lanes; i += width)
    {
        const auto w = window<Arch> (Lanes::load_aligned (s.hannPhase + i), Lanes::load_aligned (s.shape + i), Lanes::load_aligned (s.edge + i),
                                     s.anyShaped);
        auto ducked = w;
        if (ducking)
        {
            const auto* fraction = s.fraction + i;
            const auto env = xsimd::max (xsimd::max (read<Arch> (source.envelope, s.whole + i, s.next + i, fraction, s.anyFraction),
                                                     read<Arch> (source.envelope, probes[0] + i, probesNext[0] + i, fraction, s.anyFraction)),
                                         read<Arch> (source.envelope, probes[1] + i, probesNext[1] + i, fraction, s.anyFraction));
            ducked = w * (Lanes (1.0f) - Lanes (0.9f) * env * fade);
        }
        const auto sampleLeft = read<Arch> (source.left, s.whole + i, s.next + i, s.fraction + i, s.anyFraction);
        const auto sampleRight = read<Arch> (source.right, s.whole + i, s.next + i, s.fraction + i, s.anyFraction);
        const auto gL = Lanes::load_aligned (s.gainLeft + i), gR = Lanes::load_aligned (s.gainRight + i);
        (ducked * sampleLeft * gL).store_aligned (terms[0] + i);
        (ducked * sampleRight * gR).store_aligned (terms[1] + i);
        (w * gL).store_aligned (terms[2] + i);
        (w * gR).store_aligned (terms[3] + i);
    }

    // The sums in slot order, as the plain render adds them.
    for (int k = 0; k < s.count; ++k)
    {
        sums.left += terms[0][k];
        sums.right += terms[1][k];
        sums.weightLeft += terms[2][k];
        sums.weightRight += terms[3][k];

        auto& grain = grains[(size_t) s.slots[k]];
        grain.position += 1.0;
        if (grain.position >= capacity)
            grain.position -= capacity;
        ++grain.age;
    }
}
} // namespace NimbFragmentsLanes
