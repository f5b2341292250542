#pragma once

#include <algorithm>

/** Linear resampling of held audio to another rate: output frame i reads the
    source at position sourceRate x i / targetRate, holding the last frame. */
inline void nimbResampleLinear (const float* source, int sourceLength, double sourceRate,
                                double targetRate, float* target, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double p = sourceRate * i / targetRate;
        const int j = std::min ((int) p, sourceLength - 1);
        const auto f = (float) (p - j);
        target[i] = source[j] * (1.0f - f) + source[std::min (j + 1, sourceLength - 1)] * f;
    }
}
