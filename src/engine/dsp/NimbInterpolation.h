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

/** The Catmull-Rom cubic through xm1, x0, x1, x2 at t in [0, 1) past x0.
    Generic so that SIMD lanes compute exactly what a scalar read does. */
template <typename T>
inline T cubic (T xm1, T x0, T x1, T x2, T t) noexcept
{
    return x0 + T (0.5f) * t * ((x1 - xm1) + t * ((T (2.0f) * xm1 - T (5.0f) * x0 + T (4.0f) * x1 - x2) + t * (T (3.0f) * (x0 - x1) + x2 - xm1)));
}

/** Four-point Catmull-Rom read at i + frac of a circular buffer (0 <= i < size). */
inline float catmullRom (const float* data, int size, int i, float t) noexcept
{
    const int before = i == 0 ? size - 1 : i - 1;
    const int after = i + 1 == size ? 0 : i + 1;
    const int after2 = after + 1 == size ? 0 : after + 1;
    return cubic (data[before], data[i], data[after], data[after2], t);
}
} // namespace NimbInterpolation
