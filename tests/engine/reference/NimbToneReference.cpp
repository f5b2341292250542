/*
 * Computes one sample of the Tone stage per call: a one-pole low-pass, a one-pole low cut, then
 * tanh saturation, with each channel's filter state kept between calls.
 */
#include "NimbToneReference.h"

#include <algorithm>
#include <cmath>

float NimbToneReference::process (int c, float x, float tone, float highCut, float lowCut, float drive) noexcept
{
    constexpr float twoPi = 6.283185307179586476925286766559f;
    // The cutoff rises with tone squared, from 700 Hz at tone 0 to 13200 Hz at tone 1, but never
    // above highCut.
    const float lowPassCoefficient = 1.0f - std::exp (-twoPi * std::min (700.0f + 12500.0f * tone * tone, highCut) / sampleRate);
    const float lowCutCoefficient = std::exp (-twoPi * lowCut / sampleRate);
    const float driveGain = std::pow (10.0f, drive / 20.0f);

    lowPass[c] += lowPassCoefficient * (x - lowPass[c]);
    lowCutOut[c] = lowCutCoefficient * lowCutOut[c] + (lowPass[c] - lowCutIn[c]);
    lowCutIn[c] = lowPass[c];
    return std::tanh (driveGain * 0.9f * lowCutOut[c]) / (0.9f * std::sqrt (driveGain));
}
