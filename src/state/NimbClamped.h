#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

/** A number read from a file, clamped into [low, high], or the fallback when
    it is not finite. The clamp happens in double before the conversion: a
    double beyond the target type's range (1e300 as a float) is undefined
    behaviour to convert. */
template <typename T>
T nimbClampedOr (double value, T fallback, T low, T high)
{
    return std::isfinite (value) ? static_cast<T> (juce::jlimit ((double) low, (double) high, value)) : fallback;
}
