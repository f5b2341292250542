#pragma once

#include <cmath>

namespace NimbInterpolation
{
/** Linear read between sample i and the next one (wrapping at size). */
inline float linear (const float* data, int size, int i, float frac) noexcept
{
    const int j = i + 1 >= size ? 0 : i + 1;
    return data[i] + frac * (data[j] - data[i]);
}

/** Four-point Catmull-Rom read at i + frac of a circular buffer (0 <= i < size). */
inline float catmullRom (const float* data, int size, int i, float t) noexcept
{
    const int before = i == 0 ? size - 1 : i - 1;
    const int after = i + 1 == size ? 0 : i + 1;
    const int after2 = after + 1 == size ? 0 : after + 1;
    const float xm1 = data[before], x0 = data[i], x1 = data[after], x2 = data[after2];
    return x0 + 0.5f * t * ((x1 - xm1) + t * ((2.0f * xm1 - 5.0f * x0 + 4.0f * x1 - x2) + t * (3.0f * (x0 - x1) + x2 - xm1)));
}
} // namespace NimbInterpolation
