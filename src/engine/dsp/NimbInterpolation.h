#pragma once

#include <cmath>

namespace NimbInterpolation
{
/** A delay-line read position brought into [0, size). Adding size to a
    negative position a hair below zero rounds to size itself, which would
    index one past the end of the line. */
inline double wrap (double position, int size) noexcept
{
    while (position < 0.0)
        position += size;
    return position >= size ? position - size : position;
}

/** Linear read between sample i and the next one (wrapping at size). */
inline float linear (const float* data, int size, int i, float frac) noexcept
{
    const int j = i + 1 >= size ? 0 : i + 1;
    return data[i] + frac * (data[j] - data[i]);
}

/** Four-point Catmull-Rom read around position i + frac (wrapping at size). */
inline float catmullRom (const float* data, int size, int i, float frac) noexcept
{
    auto at = [&] (int k) { k %= size; return data[k < 0 ? k + size : k]; };
    const float y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
    const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c = -0.5f * y0 + 0.5f * y2;
    return ((a * frac + b) * frac + c) * frac + y1;
}
} // namespace NimbInterpolation
