#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

/** The linear ramp every stage uses: a new target restarts a straight ramp
    from the current value over a fixed number of samples; an unchanged target
    leaves a running ramp alone; a ramp shorter than one sample jumps. */
using NimbSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

/** The same ramp in double precision, for values that must glide by far
    less than a float's step: a delay of thousands of samples read to a
    fraction of a sample. */
using NimbPreciseSmoother = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

/** Ends every running ramp at its target: what a stage does when it starts
    playing, so it begins at the current settings instead of gliding in from
    its defaults. */
template <typename... Smoothers>
void nimbSettle (Smoothers&... smoothers) noexcept
{
    (smoothers.setCurrentAndTargetValue (smoothers.getTargetValue()), ...);
}

template <typename Smoother, size_t size>
void nimbSettle (std::array<Smoother, size>& smoothers) noexcept
{
    for (auto& s : smoothers)
        nimbSettle (s);
}
