/*
 * Each live grain adds its windowed, ducked stereo read to the shared sums and then steps one
 * sample forward. Grains whose age has reached their length are skipped and left unchanged. The
 * envelope ring decides how strongly each grain is ducked, and the weights collect the window and
 * gain without the duck.
 */
#include "NimbFragmentsReference.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.1415926535897932384626433832795;

float readRing (const float* ring, int capacity, int index, float frac)
{
    // index must lie in [0, capacity); the neighbour wraps to 0 at the end of the ring.
    const int next = index + 1 >= capacity ? 0 : index + 1;
    return ring[index] + frac * (ring[next] - ring[index]);
}
} // namespace

void NimbFragmentsReference::render (NimbFragments::Grains& grains, const NimbFragments::Source& source, NimbFragments::Sums& sums)
{
    const int capacity = source.capacity;
    for (auto& grain : grains)
    {
        if (grain.age >= grain.length)
            continue;

        double h = 0.5 - 0.5 * std::cos (2.0 * pi * grain.age / grain.length);
        if (grain.shape != 0.5f)
        {
            // Shape 0.5 keeps the plain Hann; shape 1 gives exponent 4, shape 0 gives 1/16.
            const double exponent = std::exp2 (4.0 * (grain.shape - 0.5));
            const double edge = std::min ((double) std::min (grain.age, grain.length - grain.age) / source.edgeSamples, 1.0);
            h = std::pow (std::max (h, 0.0), exponent) * (0.5 - 0.5 * std::cos (pi * edge));
        }
        const auto window = (float) h;

        const int idx = (int) grain.position;
        const auto frac = (float) (grain.position - idx);

        const int distance = (source.now - idx + capacity) % capacity;
        // The envelope is sampled at the grain, half the probe ahead and the full probe ahead. The
        // probe stops two samples short of now and never exceeds probeLimit.
        const int probe = std::min (std::max (distance - 2, 0), source.probeLimit);
        const float env = std::max ({ readRing (source.envelope, capacity, idx, frac),
                                      readRing (source.envelope, capacity, (idx + probe / 2) % capacity, frac),
                                      readRing (source.envelope, capacity, (idx + probe) % capacity, frac) });
        // With env 1 and refinedFade 1 the grain is cut to 0.1.
        const float duck = 1.0f - 0.9f * env * source.refinedFade;

        const float gL = grain.gainOnLeft ? grain.gain : 1.0f;
        const float gR = grain.gainOnLeft ? 1.0f : grain.gain;
        sums.left += window * duck * readRing (source.left, capacity, idx, frac) * gL;
        sums.right += window * duck * readRing (source.right, capacity, idx, frac) * gR;
        sums.weightLeft += window * gL;
        sums.weightRight += window * gR;

        grain.position += 1.0;
        if (grain.position >= capacity)
            grain.position -= capacity;
        ++grain.age;
    }
}
