#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The linear ramp every stage uses: a new target restarts a straight ramp
    from the current value over a fixed number of samples; an unchanged target
    leaves a running ramp alone; a ramp shorter than one sample jumps. */
using NimbSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
