#pragma once

#include <juce_core/juce_core.h>

/** The IDs that exist only for the Refined character (appended after the
    first release). Saved material without them is migrated: a missing
    `refined` reads as Original, every other one as its default. */
extern const juce::StringArray nimbRefinedIDs;

/** Output trim in dB to linear gain; at or below -100 dB the output is silent. */
inline float nimbOutputGain (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels * 0.05f);
}
