#pragma once

#include "../state/NimbMigration.h"

#include <juce_core/juce_core.h>

/** Output trim in dB to linear gain; at or below -100 dB the output is silent. */
inline float nimbOutputGain (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels * 0.05f);
}
