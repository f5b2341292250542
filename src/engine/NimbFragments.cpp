#include "NimbFragments.h"
#include "dsp/NimbInterpolation.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace
{
using Lanes = xsimd::batch<float>;
constexpr int lanes = (int) Lanes::size;
constexpr int paddedCount = (NimbFragments::count + lanes - 1) / lanes * lanes;
constexpr double twoPi = 6.283185307179586476925286766559;

/** The ring's linear read. Fragment positions are whole samples, where the
    read is the sample itself: no need to touch the next one. */
inline float readRing (const float* ring, int capacity, int index, float frac) noexcept
{
    return frac == 0.0f ? ring[index] : NimbInterpolation::linear (ring, capacity, index, frac);
}

inline int wrapOnce (int index, int capacity) noexcept { return index >= capacity ? index - capacity : index; }

/** The windows of the sounding fragments: a Hann window, or with a shape other
    than 0.5 the powered Hann with 4 ms raised-cosine edges. */
void windows (const NimbFragments::Grains& grains, const int* slots, int sounding, double edgeSamples, float* out) noexcept
{
    alignas (16) float hannPhase[paddedCount], shapes[paddedCount], edges[paddedCount];
    bool anyShaped = false;
    for (int i = sounding; i < (sounding + lanes - 1) / lanes * lanes; ++i) // the last batch's spare lanes
        hannPhase[i] = shapes[i] = edges[i] = 0.0f;
    for (int i = 0; i < sounding; ++i)
    {
        const auto& grain = grains[(size_t) slots[i]];
        hannPhase[i] = (float) (twoPi * grain.age / grain.length);
        shapes[i] = grain.shape;
        edges[i] = 0.0f;
        if (grain.shape != 0.5f)
        {
            edges[i] = (float) std::min ((double) std::min (grain.age, grain.length - grain.age) / edgeSamples, 1.0);
            anyShaped = true;
        }
    }

    for (int i = 0; i < sounding; i += lanes)
    {
        auto window = Lanes (0.5f) - Lanes (0.5f) * xsimd::cos (Lanes::load_aligned (hannPhase + i));
        if (anyShaped)
        {
            const auto shape = Lanes::load_aligned (shapes + i);
            const auto exponent = xsimd::exp2 (Lanes (4.0f) * (shape - Lanes (0.5f)));
            const auto edge = Lanes (0.5f) - Lanes (0.5f) * xsimd::cos (Lanes (3.14159265358979f) * Lanes::load_aligned (edges + i));
            const auto shaped = xsimd::pow (xsimd::max (window, Lanes (0.0f)), exponent) * edge;
            window = xsimd::select (shape != Lanes (0.5f), shaped, window);
        }
        window.store_aligned (out + i);
    }
}
} // namespace

void NimbFragments::render (Grains& grains, const Source& source, Sums& sums) noexcept
{
    int slots[count];
    int sounding = 0;
    for (int g = 0; g < count; ++g)
        if (grains[(size_t) g].age < grains[(size_t) g].length)
            slots[sounding++] = g;
    if (sounding == 0)
        return;

    alignas (16) float window[paddedCount];
    windows (grains, slots, sounding, source.edgeSamples, window);

    const int capacity = source.capacity;
    for (int i = 0; i < sounding; ++i)
    {
        auto& grain = grains[(size_t) slots[i]];
        const int idx = (int) grain.position;
        const auto frac = (float) (grain.position - idx);

        // Attack look-ahead; in Original (R = 0) the duck is exactly 1 whatever it finds.
        float duck = 1.0f;
        if (source.refinedFade != 0.0f)
        {
            const int distance = source.now >= idx ? source.now - idx : source.now - idx + capacity;
            const int probe = std::min (std::max (distance - 2, 0), source.probeLimit);
            const float env = std::max ({ readRing (source.envelope, capacity, idx, frac),
                                          readRing (source.envelope, capacity, wrapOnce (idx + probe / 2, capacity), frac),
                                          readRing (source.envelope, capacity, wrapOnce (idx + probe, capacity), frac) });
            duck = 1.0f - 0.9f * env * source.refinedFade;
        }

        const float gL = grain.gainOnLeft ? grain.gain : 1.0f;
        const float gR = grain.gainOnLeft ? 1.0f : grain.gain;
        sums.left += window[i] * duck * readRing (source.left, capacity, idx, frac) * gL;
        sums.right += window[i] * duck * readRing (source.right, capacity, idx, frac) * gR;
        sums.weightLeft += window[i] * gL;
        sums.weightRight += window[i] * gR;

        grain.position += 1.0;
        if (grain.position >= capacity)
            grain.position -= capacity;
        ++grain.age;
    }
}
