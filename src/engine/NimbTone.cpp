/*
 * Recomputes the per-channel filter and saturation coefficients that process reads, each group
 * only when its own inputs have changed.
 */
#include "NimbTone.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.283185307179586476925286766559f;
}

void NimbTone::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;
    // Negative sentinels make the next set recompute every coefficient.
    lastTone = lastHighCut = lastLowCut = lastDrive = -1.0f;
    reset();
}

void NimbTone::reset() noexcept { channels.fill (Channel {}); }

void NimbTone::update (float tone, float highCut, float lowCut, float drive) noexcept
{
    if (tone != lastTone || highCut != lastHighCut)
    {
        lastTone = tone;
        lastHighCut = highCut;
        // Tone sets 700 + 12500 tone² Hz (3825 Hz at 0.5), capped by the high cut, as a one-pole
        // coefficient.
        lowPassCoefficient = 1.0f - std::exp (-twoPi * std::min (700.0f + 12500.0f * tone * tone, highCut) / sampleRate);
    }
    if (lowCut != lastLowCut)
    {
        lastLowCut = lowCut;
        lowCutCoefficient = std::exp (-twoPi * lowCut / sampleRate);
    }
    if (drive != lastDrive)
    {
        lastDrive = drive;
        driveGain = std::pow (10.0f, drive / 20.0f);
        // At 6 dB the gain is about 1.995, so the norm is 1 / (0.9 * 1.413), about 0.787.
        saturationNorm = 1.0f / (0.9f * std::sqrt (driveGain));
    }
}
