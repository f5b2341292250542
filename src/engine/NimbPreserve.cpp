/*
 * Detects sharp attacks in a per-sample level. Two one-pole mean squares track the level. Every
 * hop of about 1 ms, the fast RMS is compared with its value twelve hops back and with the slow
 * RMS. A hit sets a target that the output follows up quickly and down slowly. prepare derives the
 * coefficients and the hop from the rate and then resets; tick runs once per sample.
 */
#include "NimbPreserve.h"

#include <algorithm>
#include <cmath>

namespace
{
float onePoleStep (double seconds, double sampleRate) noexcept
{
    // The per-sample step of a one-pole with this time constant: 0.010 s at 48000 Hz gives 1 -
    // exp(-1/480) ≈ 0.00208.
    return (float) (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace

NimbPreserve::NimbPreserve()
{
    prepare (48000.0);
}

void NimbPreserve::prepare (double sampleRate)
{
    fastCoefficient = onePoleStep (0.010, sampleRate);
    slowCoefficient = onePoleStep (0.060, sampleRate);
    riseCoefficient = onePoleStep (0.001, sampleRate);
    fallCoefficient = onePoleStep (0.035, sampleRate);
    // Hop of about 1 ms (48 samples at 48 kHz), never below one sample.
    hopLength = std::max (1, (int) std::lround (0.001 * sampleRate));
    reset();
}

void NimbPreserve::reset()
{
    fast = slow = output = target = 0.0f;
    ring.fill (0.0f);
    ringIndex = hopCountdown = refractory = hold = 0;
    armed = true;
}

float NimbPreserve::tick (float level)
{
    // A non-finite level counts as silence; the clamp to 4 bounds the squares.
    const float x = std::isfinite (level) ? std::min (std::abs (level), 4.0f) : 0.0f;
    fast += fastCoefficient * (x * x - fast);
    slow += slowCoefficient * (x * x - slow);

    if (--hopCountdown <= 0)
    {
        hopCountdown = hopLength;
        const float fastRms = std::sqrt (std::max (fast, 0.0f));
        const float old = ring[(size_t) ringIndex];
        ring[(size_t) ringIndex] = fastRms;
        ringIndex = (ringIndex + 1) % ringSize;

        // Relative rise against twelve hops ago; the 0.002 keeps it finite out of silence. Going
        // from 0.1 to 0.14 gives 0.04 / 0.102 ≈ 0.39, above the 0.3 trigger.
        const float rise = (fastRms - old) / (old + 0.002f);
        if (refractory > 0)
            --refractory;
        if (rise < 0.08f)
            armed = true; // the level has stopped climbing

        // A fast relative rise over 12 ms that also stands above the slow
        // average: sustained swells and tremolo never get here.
        const float slowRms = std::sqrt (std::max (slow, 0.0f));
        if (armed && refractory == 0 && fastRms > 0.001f && rise > 0.3f
            && (fastRms - slowRms) / (slowRms + 0.004f) > 0.25f)
        {
            target = 1.0f;
            refractory = refractoryHops;
            hold = holdHops;
            armed = false;
        }
        else if (hold <= 0)
            target = 0.0f;
        else
            --hold;
    }

    // Rises with the 1 ms coefficient and falls with the 35 ms one.
    output += (target > output ? riseCoefficient : fallCoefficient) * (target - output);
    return output;
}
